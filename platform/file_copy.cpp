#include "platform/file_copy.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/file_descriptor.hpp"
#include "platform/rename_entry.hpp"

namespace platform {

namespace {

// Opens the source of a copy and makes sure it is a regular file before any target is
// touched. O_NONBLOCK keeps the open of a FIFO from waiting for a writer; O_NOFOLLOW in
// extra_flags refuses a link.
int open_regular_source(const char* from, descriptor& in, struct stat& status, int extra_flags = 0)
{
    in.reset(::open(from, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | extra_flags));
    if (in.get() < 0)
        return errno;
    if (::fstat(in.get(), &status) != 0)
        return errno;
    if (S_ISDIR(status.st_mode))
        return EISDIR;
    if (!S_ISREG(status.st_mode))
        return EINVAL;
    return 0;
}

// Errors after which a slower way of copying may still succeed.
bool try_another_way(int error)
{
    return error == EXDEV || error == EINVAL || error == ENOSYS || error == EOPNOTSUPP
        || error == EBADF || error == EPERM || error == ETXTBSY;
}

// What is left of one copy from the current offsets on: `wanted` bytes, or (wanted -1)
// up to the end of the source, for a file whose size the system does not know.
struct span {
    std::int64_t wanted = -1;
    std::int64_t copied = 0;
    bool at_end = false;  // the source ended first

    std::size_t next_count() const
    {
        static constexpr std::int64_t chunk = std::int64_t(1) << 30;
        return static_cast<std::size_t>(wanted >= 0 ? std::min(wanted - copied, chunk) : chunk);
    }
};

// Runs one way of copying (a call that moves up to a count of bytes and answers how
// many, 0 at the end of the source, -1 with errno) until the span is done. 0, or the
// error of the failing call.
template <class Call>
int copy_with(Call call, span& left)
{
    while (!left.at_end) {
        const std::size_t count = left.next_count();
        if (count == 0)
            return 0;
        const ssize_t n = call(count);
        if (n > 0) {
            left.copied += n;
        } else if (n == 0) {
            left.at_end = true;
        } else if (errno != EINTR) {
            return errno;
        }
    }
    return 0;
}

// Copies shorter than this go through a buffer on the stack.
constexpr std::size_t small_span = 8 * 1024;

int copy_by_read_write(int in, int out, span& left)
{
    const bool small = left.wanted < static_cast<std::int64_t>(small_span);
    char small_buffer[small_span];
    const std::unique_ptr<char[]> large_buffer(small ? nullptr : new char[128 * 1024]);
    char* const buffer = small ? small_buffer : large_buffer.get();
    const std::size_t buffer_size = small ? small_span : 128 * 1024;
    return copy_with([&](std::size_t count) -> ssize_t {
        const ssize_t got = ::read(in, buffer, std::min(count, buffer_size));
        for (ssize_t written = 0; written < got;) {
            const ssize_t n = ::write(out, buffer + written, static_cast<std::size_t>(got - written));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return -1;
            }
            written += n;
        }
        return got;
    }, left);
}

// Copies a span from the current offsets on: in the kernel where it can
// (copy_file_range may even share the blocks), else through sendfile, else through a
// buffer.
int copy_span(int in, int out, span& left)
{
    // Files whose size the system does not know (procfs) report 0 and copy nothing in
    // the kernel: only reading finds their bytes. A small file takes one read and one
    // write, cheaper than the kernel's copy of a page or two.
    if (left.wanted < static_cast<std::int64_t>(small_span))
        return copy_by_read_write(in, out, left);
    int error = copy_with([&](std::size_t count) { return ::copy_file_range(in, nullptr, out, nullptr, count, 0); },
                          left);
    if (error == 0 && left.copied > 0)
        return 0;
    if (error == 0) {
        left.at_end = false;  // the kernel found nothing to copy: read it
        return copy_by_read_write(in, out, left);
    }
    if (!try_another_way(error))
        return error;
    error = copy_with([&](std::size_t count) { return ::sendfile(out, in, nullptr, count); }, left);
    if (error == 0 || !try_another_way(error))
        return error;
    return copy_by_read_write(in, out, left);
}

// A sparse source: only its data extents from `start` up to `size` are copied, each to
// the same offset, so its holes stay holes in the new file; the new file's size is set
// at the end, holes there included, and `end` says it. Nothing past `size` comes: the
// end asked for again would turn what a writer appends meanwhile into zeros.
int copy_data_extents(int in, int out, off_t start, off_t size, off_t& end)
{
    off_t position = start;
    while (position < size) {
        const off_t data = ::lseek(in, position, SEEK_DATA);
        if (data < 0) {
            if (errno == ENXIO)
                break;  // no data from position on
            return errno;
        }
        if (data >= size)
            break;
        const off_t hole = ::lseek(in, data, SEEK_HOLE);
        if (hole < 0) {
            if (errno == ENXIO)
                break;  // the source became shorter than data meanwhile
            return errno;
        }
        if (::lseek(in, data, SEEK_SET) < 0 || ::lseek(out, data, SEEK_SET) < 0)
            return errno;
        span extent;
        extent.wanted = std::min(hole, size) - data;
        if (const int error = copy_span(in, out, extent))
            return error;
        position = data + extent.copied;
        if (extent.copied < extent.wanted)
            break;  // the source became shorter meanwhile
    }
    // A source that became shorter meanwhile gives a copy as short.
    const off_t source_end = ::lseek(in, 0, SEEK_END);
    if (source_end < 0)
        return errno;
    end = std::min(source_end, size);
    return ::ftruncate(out, end) == 0 ? 0 : errno;
}

// Copies the source from `start` up to `size` (-1: to its end, for a file whose size the
// system does not know) to the same offsets of the new file, which holds what comes
// before: only the data extents of a sparse source, else every byte. `end` becomes the
// end of what the new file holds. A dense copy from 0 takes the offsets as they stand:
// at the start of a source and a new file just opened.
int copy_from(int in, bool sparse, int out, off_t start, off_t size, off_t& end)
{
    if (sparse) {
        const int error = copy_data_extents(in, out, start, size, end);
        if (error != EINVAL)
            return error;
        // No extent query on this file system: every byte, from start again.
        if (::ftruncate(out, start) != 0)
            return errno;
    }
    if ((sparse || start > 0) && (::lseek(in, start, SEEK_SET) < 0 || ::lseek(out, start, SEEK_SET) < 0))
        return errno;
    span rest;
    rest.wanted = size >= 0 ? size - start : -1;
    const int error = copy_span(in, out, rest);
    end = start + rest.copied;
    return error;
}

// Shares the source's blocks with the new file where the file system can, the whole
// file in one step. A device that cannot is remembered per thread, so that a tree copy
// there asks only once.
bool reflinked(int in, const struct stat& source, int out)
{
    thread_local bool refused = false;
    thread_local dev_t refused_device = 0;
    if (refused && refused_device == source.st_dev)
        return false;
    if (::ioctl(out, FICLONE, in) == 0)
        return true;
    if (errno == EOPNOTSUPP) {
        refused = true;
        refused_device = source.st_dev;
    }
    return false;
}

// What a new file keeps of its source besides the bytes. Every copy keeps the last-write
// time, as Windows' copy does, and the permission bits under the umask (those it is
// created with); a file moved across file systems is the same file in a new place, as mv
// makes it: all the bytes its source holds when it goes, its bits exactly, both times and
// its owner where the file system lets them be set.
enum class kept { by_a_copy, by_a_move };

// A clone takes the source as it is when it is made, after the open: what a writer
// appended in between goes again. A source cut shorter gives a clone as short.
int cut_to_size_at_open(int out, off_t size)
{
    struct stat cloned;
    if (::fstat(out, &cloned) != 0)
        return errno;
    return cloned.st_size <= size || ::ftruncate(out, size) == 0 ? 0 : errno;
}

// A move removes its source, so what a writer appended while it was copied comes too,
// until the size stops growing, as mv reads to the end; the new file holds the source up
// to `end`. Nothing appended costs one look at the size.
int copy_appended(int in, bool sparse, int out, off_t end)
{
    for (;;) {
        struct stat now;
        if (::fstat(in, &now) != 0)
            return errno;
        if (now.st_size <= end)
            return 0;
        const off_t copied_to = end;
        if (const int error = copy_from(in, sparse, out, end, now.st_size, end))
            return error;
        if (end == copied_to)
            return 0;  // a size larger than what can be read (sysfs) must not keep the move going
    }
}

// Copies a whole source, opened at its start, into a new, empty file: a reflink where
// the file system has one, else the data extents of a sparse source, else every byte up
// to its size when it was opened; a move then copies what was appended meanwhile.
int copy_contents(int in, const struct stat& source, int out, kept what)
{
    const bool sparse = source.st_blocks < source.st_size / 512;
    off_t end = 0;
    if (source.st_size > 0 && reflinked(in, source, out)) {
        if (what == kept::by_a_copy)
            return cut_to_size_at_open(out, source.st_size);
        struct stat cloned;
        if (::fstat(out, &cloned) != 0)
            return errno;
        end = cloned.st_size;
    } else {
        // A size of 0 may be one that the system does not know (procfs): read to the end.
        if (const int error = copy_from(in, sparse, out, 0, source.st_size > 0 ? source.st_size : -1, end))
            return error;
        if (what == kept::by_a_copy)
            return 0;
    }
    return copy_appended(in, sparse, out, end);
}

// Attributes are kept where the file system lets them be set: a refusal (FAT, sshfs, a
// mount owned by someone else; any errno) leaves what it gives, as cp and mv go on.
void keep_attributes(int out, const struct stat& source, kept what)
{
    struct timespec times[2] = {{0, UTIME_OMIT}, source.st_mtim};
    if (what == kept::by_a_move) {
        mode_t bits = source.st_mode & 07777;
        if (::fchown(out, source.st_uid, source.st_gid) != 0) {
            // The group alone may still be the mover's to give, as mv tries it. Set-ID and
            // sticky bits of someone else's file would now act for the mover: they go.
            [[maybe_unused]] const int group_kept = ::fchown(out, static_cast<uid_t>(-1), source.st_gid);
            bits &= ~static_cast<mode_t>(S_ISUID | S_ISGID | S_ISVTX);
        }
        // After the owner: a change of owner clears the set-user-ID and set-group-ID bits.
        ::fchmod(out, bits);
        times[0] = source.st_atim;
    }
    ::futimens(out, times);
}

// Copies an opened source into a file that this call creates and removes again when
// the copy fails: when its bytes are not stored (a write, the close). It is created
// without set-ID bits, so that a refused mode change cannot leave them acting for the
// mover.
int copy_into_new_file(int in, const struct stat& source, const char* to, kept what)
{
    descriptor out(::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, source.st_mode & 0777));
    if (out.get() < 0)
        return errno;
    int error = copy_contents(in, source, out.get(), what);
    if (error == 0)
        keep_attributes(out.get(), source, what);
    const int close_error = out.close();
    if (error == 0)
        error = close_error;
    if (error != 0)
        ::unlink(to);
    return error;
}

// A name, most likely free, in the directory of `path`: prefix and 16 random digits.
std::string temporary_name_beside(const std::string& path, const char* prefix)
{
    thread_local std::mt19937_64 random{std::random_device{}()};
    std::string::size_type end = path.find_last_not_of('/');
    std::string::size_type slash = end == std::string::npos ? std::string::npos : path.rfind('/', end);
    std::string name = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    static const char digits[] = "0123456789abcdef";
    name += prefix;
    std::uint64_t bits = random();
    for (int i = 0; i < 16; ++i, bits >>= 4)
        name += digits[bits & 15];
    return name;
}

int read_link_text(const char* path, std::string& text)
{
    std::string buffer(256, '\0');
    for (;;) {
        const ssize_t n = ::readlink(path, &buffer[0], buffer.size());
        if (n < 0)
            return errno;
        if (static_cast<std::size_t>(n) < buffer.size()) {
            buffer.resize(static_cast<std::size_t>(n));
            text.swap(buffer);
            return 0;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// A new link at `to` with the text of the link at `from`; an existing `to` is refused.
int copy_link(const char* from, const char* to)
{
    std::string text;
    if (const int error = read_link_text(from, text))
        return error;
    return ::symlink(text.c_str(), to) == 0 ? 0 : errno;
}

// A regular file into a new file; O_NOFOLLOW in extra_flags refuses a link as the source.
int copy_regular_file(const char* from, const char* to, int extra_flags, kept what)
{
    descriptor in;
    struct stat source;
    if (const int error = open_regular_source(from, in, source, extra_flags))
        return error;
    return copy_into_new_file(in.get(), source, to, what);
}

int copy_entry(const char* from, const char* to, kept what)
{
    // Most entries are files: a link refuses to open that way (ELOOP), and only then is
    // the entry's own status read.
    const int error = copy_regular_file(from, to, O_NOFOLLOW, what);
    if (error != ELOOP)
        return error;
    struct stat status;
    if (::lstat(from, &status) != 0)
        return errno;
    return S_ISLNK(status.st_mode) ? copy_link(from, to) : error;
}

// Makes a new entry under a free temporary name beside `path` (make_new makes it there,
// failing with EEXIST on a taken name); its name in `temporary`.
template <class MakeNew>
int make_beside(const char* path, const char* prefix, std::string& temporary, MakeNew make_new)
{
    for (int attempt = 0;; ++attempt) {
        temporary = temporary_name_beside(path, prefix);
        const int error = make_new(temporary.c_str());
        if (error != EEXIST || attempt == 100)
            return error;  // else the name was taken, before anything was read or moved
    }
}

// A copy of a regular file or a link, as copy_entry makes it, under a temporary name
// beside `to`.
int copy_beside(const char* from, const char* to, std::string& temporary, kept what)
{
    struct stat status;
    if (::lstat(from, &status) != 0)
        return errno;
    if (S_ISLNK(status.st_mode))
        return make_beside(to, ".qel-copy-", temporary, [from](const char* name) { return copy_link(from, name); });
    descriptor in;
    struct stat source;
    if (const int error = open_regular_source(from, in, source, O_NOFOLLOW))
        return error;
    return make_beside(to, ".qel-copy-", temporary,
                       [&](const char* name) { return copy_into_new_file(in.get(), source, name, what); });
}

// Renames a finished copy over `to`, or removes it when that fails.
int rename_over(const std::string& temporary, const char* to)
{
    if (::rename(temporary.c_str(), to) == 0)
        return 0;
    const int error = errno;
    ::unlink(temporary.c_str());
    return error;
}

}  // namespace

int copy_file_no_replace(const char* from, const char* to)
{
    return copy_regular_file(from, to, 0, kept::by_a_copy);
}

int copy_entry_no_replace(const char* from, const char* to)
{
    return copy_entry(from, to, kept::by_a_copy);
}

int replace_entry_with_copy(const char* from, const char* to)
{
    if (const int error = refuse_read_only_target(to))
        return error;
    std::string copy;
    if (const int error = copy_beside(from, to, copy, kept::by_a_copy))
        return error;
    return rename_over(copy, to);
}

int move_file_by_copy(const char* from, const char* to, bool replace)
{
    struct stat status;
    if (::lstat(from, &status) != 0)
        return errno;
    if (!S_ISREG(status.st_mode) && !S_ISLNK(status.st_mode))
        return EXDEV;
    if (!replace) {
        if (const int error = copy_entry(from, to, kept::by_a_move))
            return error;
        if (::unlink(from) == 0)
            return 0;
        const int error = errno;
        ::unlink(to);  // the new copy goes again, so the move did not half happen
        return error;
    }
    std::string copy;
    if (const int error = copy_beside(from, to, copy, kept::by_a_move))
        return error;
    // Setting the source aside takes the rights its removal takes: a source that cannot
    // go fails the move while the old target is still there.
    std::string aside;
    if (const int error = make_beside(from, ".qel-move-", aside, [from](const char* name) {
            return rename_to_free_name(from, name);
        })) {
        ::unlink(copy.c_str());
        return error;
    }
    if (const int error = rename_over(copy, to)) {
        rename_to_free_name(aside.c_str(), from);
        return error;
    }
    // The move is done; a source that refuses to go now keeps its bytes under the free name.
    ::unlink(aside.c_str());
    return 0;
}

}  // namespace platform
