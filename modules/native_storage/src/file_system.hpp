#pragma once

#include <string>

#include "platform/file_ops.hpp"

// The platform's file operations as the manager and its tree workers use them: every
// failure raises the file-system library's error (boost::filesystem::filesystem_error)
// with the operation's name, the path or paths and the system's error number.
namespace storage {

// Raises the file-system library's error; error 0 carries no error code.
[[noreturn]] void raise_file_error(const char* what, const std::string& path1,
                                   const std::string& path2, int error);

// Not found is a result, not an error. query_entry_status does not follow a link as the
// last component.
platform::file_status query_status(const std::string& path);
platform::file_status query_entry_status(const std::string& path);
bool exists(const std::string& path);
// Raises when the system refuses the path for its length: such a path may still name an
// existing file, which must never be reported missing.
void refuse_too_long(const std::string& path);

// A file, a link or an empty directory; nothing there is no error.
void remove_entry(const std::string& path);
// False when a directory of that name is there already.
bool create_directory(const std::string& path);

void rename_no_replace(const std::string& from, const std::string& to);
void rename_replace(const std::string& from, const std::string& to);
void copy_file_no_replace(const std::string& from, const std::string& to);
void replace_entry_with_copy(const std::string& from, const std::string& to);

// Whether the existing directory `path` is `directory` or lies below it.
bool is_within_directory(const std::string& directory, const std::string& path);

}  // namespace storage
