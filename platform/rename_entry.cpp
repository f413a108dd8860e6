#include "platform/rename_entry.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// What link answers where the file system keeps no hard links (the kernel's EPERM on FAT
// and exFAT; ENOSYS or EOPNOTSUPP from FUSE daemons and network file systems without
// them) or where this file takes no more (EMLINK). A rename needs none.
bool means_no_hard_links(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK;
}

// A second name never replaces; the old one then goes, or the new one goes again.
int rename_by_link(const char* from, const char* to)
{
    // No flags: a link is linked itself, not what it names.
    if (::linkat(AT_FDCWD, from, AT_FDCWD, to, 0) != 0)
        return errno;
    if (::unlink(from) == 0)
        return 0;
    const int error = errno;
    ::unlink(to);
    return error;
}

// Between the look and the rename, a file made at the target would be replaced; a
// directory's rename can replace only an empty directory.
int rename_onto_nothing(const char* from, const char* to)
{
    struct stat status;
    if (::lstat(to, &status) == 0)
        return EEXIST;
    if (errno != ENOENT)
        return errno;
    return ::rename(from, to) == 0 ? 0 : errno;
}

}  // namespace

int rename_to_free_name(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    // No rename flags on this file system, or a directory moved into itself: the plain
    // rename refuses that again.
    if (errno != EINVAL)
        return errno;
    struct stat status;
    if (::lstat(from, &status) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode)) {
        const int error = rename_by_link(from, to);
        if (!means_no_hard_links(error))
            return error;
    }
    return rename_onto_nothing(from, to);
}

}  // namespace platform
