#pragma once

// The file under a storage stream, opened on a descriptor of its own so that it can be
// close-on-exec: Windows handles are not inherited by child processes unless asked for,
// while the standard file stream opens without that flag.
namespace platform {

// The six ways a standard file stream opens a file, named after the C library's modes.
enum class stream_access {
    read,             // "r": must exist
    update,           // "r+": must exist, read and written
    write,            // "w": created or emptied
    update_emptied,   // "w+": created or emptied, read and written
    append,           // "a": created or kept, written at the end, positioned there
    read_and_append,  // "a+": created or kept, read anywhere, written at the end
};

// Opens the file close-on-exec (a new file as 0666 under the umask). 0 and the
// descriptor in fd, else the error number.
int open_stream_file(const char* path, stream_access access, int& fd);

// Closes a descriptor that no stream took over.
void close_stream_file(int fd);

}  // namespace platform
