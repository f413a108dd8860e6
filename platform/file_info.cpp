/*
 * Asks the system for a path's status through statx and turns the answer into a file_info. Where
 * statx is refused, fstatat is asked instead and its result is rewritten as a statx record, so
 * both routes end in fill and share its rules for size, rounding and creation time.
 */
#include "platform/file_info.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace platform {

namespace {

// Windows turns 100 ns units into seconds by a division that truncates toward zero;
// the system's seconds are floored, which differs only before 1970.
std::int64_t seconds_toward_zero(std::int64_t seconds, std::uint32_t nanoseconds)
{
    // A time of -1.5 s arrives as -2 s plus 500000000 ns, and adding one gives -1; -2 s with 0 ns
    // is exact and stays.
    return seconds < 0 && nanoseconds > 0 ? seconds + 1 : seconds;
}

void fill(const struct statx& status, file_info& out)
{
    out.is_directory = S_ISDIR(status.stx_mode);
    out.size = out.is_directory ? 0 : static_cast<std::int64_t>(status.stx_size);
    out.last_access_time = seconds_toward_zero(status.stx_atime.tv_sec, status.stx_atime.tv_nsec);
    out.last_write_time = seconds_toward_zero(status.stx_mtime.tv_sec, status.stx_mtime.tv_nsec);
    // Reads last_write_time, so it must come after that assignment.
    out.creation_time = (status.stx_mask & STATX_BTIME)
        ? seconds_toward_zero(status.stx_btime.tv_sec, status.stx_btime.tv_nsec)
        : out.last_write_time;
}

// For kernels or sandboxes that refuse statx: no birth time there.
int read_with_fstatat(int directory, const char* name, int flags, file_info& out)
{
    struct stat status;
    if (::fstatat(directory, name, &status, flags) != 0)
        return errno;
    // Zeroed, so stx_mask lacks STATX_BTIME and fill takes the last-write time for the creation
    // time.
    struct statx converted = {};
    converted.stx_mode = static_cast<std::uint16_t>(status.st_mode);
    converted.stx_size = static_cast<std::uint64_t>(status.st_size);
    converted.stx_atime = {status.st_atim.tv_sec, static_cast<std::uint32_t>(status.st_atim.tv_nsec), 0};
    converted.stx_mtime = {status.st_mtim.tv_sec, static_cast<std::uint32_t>(status.st_mtim.tv_nsec), 0};
    fill(converted, out);
    return 0;
}

}  // namespace

int read_file_info_at(int directory, const char* name, bool follow_links, file_info& out)
{
    const int flags = follow_links ? 0 : AT_SYMLINK_NOFOLLOW;
    struct statx status;
    if (::statx(directory, name, flags, STATX_BASIC_STATS | STATX_BTIME, &status) == 0) {
        fill(status, out);
        return 0;
    }
    // Other errors, such as ENOENT, go straight back and leave out untouched.
    if (errno == ENOSYS || errno == EPERM)
        return read_with_fstatat(directory, name, flags, out);
    return errno;
}

bool read_file_info(const char* path, file_info& out)
{
    return read_file_info_at(AT_FDCWD, path, true, out) == 0;
}

}  // namespace platform
