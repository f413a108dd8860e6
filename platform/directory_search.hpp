#pragma once

#include <string>

#include "platform/file_info.hpp"

namespace platform {

using directory_handle = void*;

// One entry of a directory search: its bare name and its information.
struct directory_entry {
    std::string name;
    file_info info;
};

// Starts a search of one directory, as Windows' directory search does; null when the
// path cannot be listed (missing, not a directory, no access).
directory_handle open_directory(const char* path);

// The next entry in the directory's own, unsorted order, "." and ".." skipped, with its
// information from one stat that follows links (a dangling link reports the link
// itself, as Windows lists a link). False at the end and on any error: a Windows search
// ends on any failure of its next-entry call. Name and info are written only when an
// entry is found; the name goes straight into the caller's text, reusing its buffer.
bool read_directory_entry(directory_handle search, std::string& name, file_info& info);

inline bool read_directory_entry(directory_handle search, directory_entry& out)
{
    return read_directory_entry(search, out.name, out.info);
}

// Ends the search; null does nothing.
void close_directory(directory_handle search);

}  // namespace platform
