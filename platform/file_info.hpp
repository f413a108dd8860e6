#pragma once

#include <cstdint>

namespace platform {

// One file's information, as Windows' directory search and handle query report it.
struct file_info {
    bool is_directory = false;
    std::int64_t size = 0;  // 0 for a directory, as Windows reports it
    // Seconds since 1970, truncated toward zero.
    std::int64_t creation_time = 0;
    std::int64_t last_access_time = 0;
    std::int64_t last_write_time = 0;
};

// Reads one path's information following links, for files and directories alike (a
// Windows attribute-only open with backup semantics). False when the path cannot be read.
// The creation time is the file system's birth time, or the last-write time where it
// keeps none.
bool read_file_info(const char* path, file_info& out);

// The same read for a name inside an open directory (a descriptor); follow_links = false
// reads a link itself. 0 on success, else the system's error number.
int read_file_info_at(int directory, const char* name, bool follow_links, file_info& out);

}  // namespace platform
