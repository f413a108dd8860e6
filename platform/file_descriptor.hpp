#pragma once

// What the file operations and the file-copy engine share: an owned descriptor and
// Windows' read-only attribute. Included by the platform's own sources only.
#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// A descriptor closed on every way out.
class descriptor {
public:
    explicit descriptor(int fd = -1) : fd_(fd) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now, for the error a delayed write can report at close.
    int close()
    {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

inline bool is_read_only(const struct stat& status)
{
    return S_ISREG(status.st_mode) && (status.st_mode & 0222) == 0;
}

// Windows refuses to replace a read-only file; root would otherwise do it here.
inline int refuse_read_only_target(const char* to)
{
    struct stat status;
    return ::lstat(to, &status) == 0 && is_read_only(status) ? EACCES : 0;
}

}  // namespace platform
