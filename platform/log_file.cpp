/*
 * Builds the stored form of a text in memory, then appends it with as few system calls as it can.
 * write translates into a buffer, write_stored adds the SIGPIPE guard where the file is not a
 * regular one, and write_all repeats the system call until every byte is stored or a call fails. A
 * failure sets failed_, and cut_ if a line was left unfinished; end_line_cut_in reads that from
 * the earlier log_file and completes the line through the new one.
 */
#include "platform/log_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/pipe_signal.hpp"

namespace platform {

log_file::~log_file()
{
    if (descriptor >= 0)
        ::close(descriptor);
}

bool log_file::open(const char* path)
{
    if (descriptor >= 0) {
        ::close(descriptor);
        descriptor = -1;
    }
    failed_ = true;
    // Opened without waiting, so a FIFO without a reader fails instead of blocking the
    // caller; the writes wait as usual.
    const int fd = ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    struct stat opened;
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0 || ::fstat(fd, &opened) != 0) {
        ::close(fd);
        return false;
    }
    // Members change only once every call has succeeded; the failing paths above leave descriptor
    // at -1 and failed_ set.
    descriptor = fd;
    device = opened.st_dev;
    inode = opened.st_ino;
    regular = S_ISREG(opened.st_mode);
    failed_ = false;
    return true;
}

bool log_file::write(const char* bytes, std::size_t count)
{
    if (failed_)
        return false;
    char local[8192];
    char* stored = local;
    std::size_t room = sizeof local;
    std::unique_ptr<char[]> large;
    // 4096 line feeds double to exactly the 8192 bytes of local, so only longer texts are counted;
    // 5000 bytes with 10 line feeds need 5010 and still stay in local.
    if (count > room / 2) {  // may not fit once its line feeds are doubled
        const std::size_t needed = count + static_cast<std::size_t>(std::count(bytes, bytes + count, '\n'));
        if (needed > room)
            large.reset(new (std::nothrow) char[needed]);
        if (large) {
            stored = large.get();
            room = needed;
        }
    }
    // Without the memory for the whole text, it goes out in pieces of the local buffer.
    std::size_t used = 0;
    // Shared by all pieces of this text: if a later piece fails before storing anything, the last
    // byte of the earlier one still tells whether a line was cut.
    stored_bytes progress;
    // Writes out the filled part only when fewer than `wanted` bytes are free; a large buffer has
    // room for everything, so it goes out in the single write at the end.
    auto make_room = [&](std::size_t wanted) {
        if (room - used >= wanted)
            return true;
        const bool written = write_stored(stored, used, progress);
        used = 0;
        return written;
    };
    const char* const end = bytes + count;
    for (const char* next = bytes; next < end;) {
        const auto* line_feed = static_cast<const char*>(std::memchr(next, '\n', static_cast<std::size_t>(end - next)));
        const char* const text_end = line_feed ? line_feed : end;
        while (next < text_end) {
            if (!make_room(1))
                return false;
            const std::size_t piece = std::min(static_cast<std::size_t>(text_end - next), room - used);
            std::memcpy(stored + used, next, piece);
            used += piece;
            next += piece;
        }
        if (line_feed) {
            // Room for both bytes at once keeps the pair within one piece.
            if (!make_room(2))
                return false;
            stored[used++] = '\r';
            stored[used++] = '\n';
            next = line_feed + 1;
        }
    }
    return used == 0 || write_stored(stored, used, progress);
}

bool log_file::still_at(const char* path) const
{
    struct stat named;
    if (::stat(path, &named) != 0)
        return errno != ENOENT && errno != ENOTDIR;
    return named.st_dev == device && named.st_ino == inode;
}

bool log_file::end_line_cut_in(const log_file& earlier)
{
    // With nothing cut, or a different file under the path, there is nothing to end and the result
    // is just whether this file is usable.
    const cut left = earlier.cut_.load();
    if (left == cut::none || failed_ || earlier.device != device || earlier.inode != inode)
        return !failed_;
    static const char line_end[] = "\r\n";
    // After "abc" both bytes are missing; after "abc\r" only the line feed is.
    const std::size_t skipped = left == cut::after_return ? 1 : 0;
    stored_bytes progress;
    return write_stored(line_end + skipped, 2 - skipped, progress);
}

bool log_file::write_stored(const char* bytes, std::size_t count, stored_bytes& stored)
{
    if (regular)
        return write_all(bytes, count, stored);
    // A FIFO whose reader has gone: the write fails, as on Windows, and signals nothing.
    bool written = false;
    without_pipe_signal([&] { written = write_all(bytes, count, stored); });
    return written;
}

bool log_file::write_all(const char* bytes, std::size_t count, stored_bytes& stored)
{
    while (count > 0) {
        const ssize_t written = ::write(descriptor, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            // Nothing stored, or a last byte of '\n', leaves no partial line, so cut_ stays none.
            if (stored.any && stored.last != '\n')
                cut_ = stored.last == '\r' ? cut::after_return : cut::in_line;
            failed_ = true;
            return false;
        }
        bytes += written;
        count -= static_cast<std::size_t>(written);
        stored.any = true;
        stored.last = bytes[-1];
    }
    return true;
}

}  // namespace platform
