/*
 * Turns system calls on paths into results of 0 or an error number, with a missing entry often an
 * answer rather than an error. Status queries reduce a stat record to a file_status, which callers
 * can compare by device and inode. Moves try a rename first and fall back to a copy when the two
 * names lie on different file systems. A tree copy makes a directory with extra owner bits, fills
 * it, then has them taken back.
 */
#include "platform/file_ops.hpp"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_copy.hpp"
#include "platform/file_descriptor.hpp"
#include "platform/rename_entry.hpp"

namespace platform {

namespace {

bool means_not_found(int error)
{
    return error == ENOENT || error == ENOTDIR;
}

file_status status_of(const struct stat& status)
{
    file_status out;
    out.kind = S_ISDIR(status.st_mode)   ? file_kind::directory
             : S_ISREG(status.st_mode) ? file_kind::regular
             : S_ISLNK(status.st_mode) ? file_kind::link
                                       : file_kind::other;
    out.device = status.st_dev;
    out.inode = status.st_ino;
    out.read_only = is_read_only(status);
    out.permissions = status.st_mode & 07777;
    return out;
}

bool same_inode(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// mkdir under the umask. created is false, with result 0, when a directory of that name
// exists already.
int make_directory(const char* path, mode_t mode, bool& created)
{
    created = false;
    if (::mkdir(path, mode) == 0) {
        created = true;
        return 0;
    }
    const int error = errno;
    struct stat status;
    // stat follows links, so a link to a directory counts as an existing directory too. The mkdir
    // error was saved first because stat may overwrite errno.
    if (error == EEXIST && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode))
        return 0;
    return error;
}

}  // namespace

bool same_file(const file_status& a, const file_status& b)
{
    // Missing entries all carry device 0 and inode 0, so without the kind tests two missing paths
    // would pass for one file.
    return a.kind != file_kind::not_found && b.kind != file_kind::not_found
        && a.device == b.device && a.inode == b.inode;
}

int query_status(const char* path, file_status& out)
{
    struct stat status;
    out = file_status();
    if (::stat(path, &status) != 0) {
        if (!means_not_found(errno))
            return errno;
        // A dangling link is still an entry, as a directory search lists it.
        if (::lstat(path, &status) != 0)
            return means_not_found(errno) ? 0 : errno;
        out = status_of(status);
        // Overrides the kind link that status_of gives; device and inode remain those of the link
        // itself.
        out.kind = file_kind::other;
        return 0;
    }
    out = status_of(status);
    return 0;
}

int query_entry_status(const char* path, file_status& out)
{
    struct stat status;
    out = file_status();
    if (::lstat(path, &status) != 0)
        return means_not_found(errno) ? 0 : errno;
    out = status_of(status);
    return 0;
}


int rename_no_replace(const char* from, const char* to)
{
    const int error = rename_to_free_name(from, to);
    return error == EXDEV ? move_file_by_copy(from, to, false) : error;
}

int rename_replace(const char* from, const char* to)
{
    if (const int error = refuse_read_only_target(to))
        return error;
    if (::rename(from, to) == 0)
        return 0;
    if (errno == EXDEV)
        return move_file_by_copy(from, to, true);
    return errno;
}

int remove_entry(const char* path)
{
    struct stat status;
    if (::lstat(path, &status) != 0)
        return means_not_found(errno) ? 0 : errno;
    // Directories branch off before the read-only test, so one without write bits can still be
    // removed if empty.
    if (S_ISDIR(status.st_mode))
        return ::rmdir(path) == 0 ? 0 : errno;
    if (is_read_only(status))
        return EACCES;
    return ::unlink(path) == 0 ? 0 : errno;
}

int create_directory(const char* path, bool& created)
{
    return make_directory(path, 0777, created);
}

int create_directory_copy(const char* path, std::uint32_t source_permissions, bool& created)
{
    return make_directory(path, (source_permissions & 07777) | S_IRWXU, created);
}

int finish_directory_copy(const char* path, std::uint32_t source_permissions)
{
    // The owner bits the source lacks: 0555 gives 0200, while 0755 gives 0 and leaves nothing to
    // undo. They are cleared from the directory's current bits, not set from the source's, so what
    // the umask removed stays removed: 0750 becomes 0550.
    const mode_t lent = S_IRWXU & ~source_permissions;
    if (lent == 0)
        return 0;
    // Through a descriptor of the directory itself: a link put in its place meanwhile
    // would lead the change elsewhere.
    descriptor directory(::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status;
    if (directory.get() < 0 || ::fstat(directory.get(), &status) != 0)
        return errno;
    // A refusal (FAT, sshfs, a mount owned by someone else) leaves the bits it gives.
    ::fchmod(directory.get(), status.st_mode & 07777 & ~lent);
    return 0;
}

int is_within_directory(const char* directory, const char* path, bool& within)
{
    within = false;
    struct stat top;
    if (::stat(directory, &top) != 0)
        return errno;
    descriptor here(::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (here.get() < 0)
        return errno;
    struct stat status;
    if (::fstat(here.get(), &status) != 0)
        return errno;
    // Climbs through ".." and compares before each step, so a directory lies within itself. For
    // /a/b/c against /a it compares c, b, then a.
    for (;;) {
        if (same_inode(status, top)) {
            within = true;
            return 0;
        }
        descriptor up(::openat(here.get(), "..", O_PATH | O_DIRECTORY | O_CLOEXEC));
        struct stat parent;
        if (up.get() < 0 || ::fstat(up.get(), &parent) != 0)
            return errno;
        // At the root, ".." leads back to the root, which ends the loop with within still false.
        if (same_inode(parent, status))
            return 0;  // the top of the file-system tree
        // release keeps up's destructor from closing the descriptor that here now owns; reset
        // closes the level below, so long paths don't pile up open descriptors.
        here.reset(up.release());
        status = parent;
    }
}

}  // namespace platform
