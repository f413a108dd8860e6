#pragma once

#include <ios>
#include <memory>
#include <streambuf>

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

// Opens the file close-on-exec (a new file as 0666 under the umask) under a standard file
// buffer with the standard flags `mode`, which closes it with itself. Null when the file
// cannot be opened so.
std::unique_ptr<std::streambuf> open_stream_buffer(const char* path, stream_access access,
                                                   std::ios_base::openmode mode);

// Drops what a failed write left in a buffer from open_stream_buffer, so that a later
// flush, seek or close never writes what the write reported as not written.
void discard_unwritten(std::streambuf& buffer);

}  // namespace platform
