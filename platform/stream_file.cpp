#include "platform/stream_file.hpp"

#include <cerrno>

#include <ext/stdio_filebuf.h>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// The standard file buffer over a descriptor: the one way the standard library takes a
// descriptor that was opened with flags of our own.
class stream_file_buffer : public __gnu_cxx::stdio_filebuf<char> {
public:
    stream_file_buffer(int fd, std::ios_base::openmode mode) : stdio_filebuf(fd, mode) {}

    void discard_unwritten() { setp(pbase(), epptr()); }
};

int open_flags(stream_access access)
{
    switch (access) {
    case stream_access::read:
        return O_RDONLY;
    case stream_access::update:
        return O_RDWR;
    case stream_access::write:
        return O_WRONLY | O_CREAT | O_TRUNC;
    case stream_access::update_emptied:
        return O_RDWR | O_CREAT | O_TRUNC;
    case stream_access::append:
        return O_WRONLY | O_CREAT | O_APPEND;
    case stream_access::read_and_append:
        return O_RDWR | O_CREAT | O_APPEND;
    }
    return O_RDONLY;
}

void close_stream_file(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

int open_stream_file(const char* path, stream_access access, int& fd)
{
    fd = ::open(path, open_flags(access) | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0)
        return errno;
    // The C library's "a" starts at the end; "a+" at the start.
    if (access == stream_access::append && ::lseek(fd, 0, SEEK_END) < 0) {
        const int error = errno;
        close_stream_file(fd);
        fd = -1;
        return error;
    }
    return 0;
}

}  // namespace

std::unique_ptr<std::streambuf> open_stream_buffer(const char* path, stream_access access,
                                                   std::ios_base::openmode mode)
{
    int fd = -1;
    if (open_stream_file(path, access, fd) != 0)
        return nullptr;
    std::unique_ptr<stream_file_buffer> buffer;
    try {
        buffer.reset(new stream_file_buffer(fd, mode));
    } catch (...) {
        close_stream_file(fd);
        throw;
    }
    if (!buffer->is_open()) {
        close_stream_file(fd);  // a buffer that never opened closes nothing
        return nullptr;
    }
    return buffer;
}

void discard_unwritten(std::streambuf& buffer)
{
    static_cast<stream_file_buffer&>(buffer).discard_unwritten();
}

}  // namespace platform
