#pragma once

#include <string>

namespace storage {

// Appends a caller's text to a path: a leading "//:" is dropped, a slash goes between
// them unless the path is empty or ends with a slash or the text starts with a
// separator (a colon is a character like any other), and every backslash becomes a slash. Nothing else is normalised: "." and
// ".." stay, doubled separators stay, case stays.
void append_path(std::string& path, const char* text);

// The empty path with the text appended.
std::string path_from(const char* text);

// One directory entry's name added below a path. The name is taken as it is: a
// backslash is an ordinary character of a name here, not a separator.
std::string join_name(const std::string& directory, const std::string& name);

// Equal texts, a slash in one matching a backslash in the other.
bool same_path(const std::string& a, const std::string& b);

// Whether the text, appended to a root, would climb above it: its ".." components
// outnumber the names before them at some point ("." and empty components count as
// nothing). Judged on the text alone, as the join sees it.
bool climbs_above_root(const char* text);

}  // namespace storage
