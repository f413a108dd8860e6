#include "platform/stream_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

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

}  // namespace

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

void close_stream_file(int fd)
{
    if (fd >= 0)
        ::close(fd);
}

}  // namespace platform
