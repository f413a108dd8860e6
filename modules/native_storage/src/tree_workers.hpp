#pragma once

#include <string>

namespace storage {

// Move or copy a file or a whole tree between two full paths. A target directory that
// exists is merged into; overwrite lets a source file replace a target file. Failure
// raises and stops at once: what was moved or copied so far stays at the target.
void move_tree(const std::string& source, const std::string& target, bool overwrite);
void copy_tree(const std::string& source, const std::string& target, bool overwrite);

}  // namespace storage
