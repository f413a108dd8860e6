#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace platform {

// A log file as a Windows text-mode stream opened for appending with full sharing keeps
// it: a missing file is created, an existing one never truncated, every write lands at
// its end, and each line feed is stored as carriage return + line feed. The descriptor is
// not inherited by child processes, as Windows handles are not. Once the open or a write
// has failed, this file writes nothing more; its owner may open the path again in another
// log_file. A file that is not a regular one (a FIFO) is written with SIGPIPE held off, so
// a reader that has gone fails the write and signals nothing; a regular file pays for no
// guard. Writes may run on several threads at once: a write stored by one append does not
// interleave with another; open must not run during them.
class log_file {
public:
    log_file() = default;
    log_file(const log_file&) = delete;
    log_file& operator=(const log_file&) = delete;
    ~log_file();

    // False, and failed from then on, when the file cannot be opened for appending.
    bool open(const char* path);

    // True before a successful open, and after a failed open or write.
    bool failed() const { return failed_; }

    // Stores the bytes, line feeds translated, in one system call; in pieces, between
    // which other writers' bytes can land, only when memory for the translated text
    // cannot be had or the system stores less than all of it at once. False, and failed
    // from then on, when not every byte could be stored; a failed file writes nothing.
    bool write(const char* bytes, std::size_t count);

    // Whether the path still names the open file. On Windows an open log file cannot be
    // deleted; here anyone may remove or replace it. False when the path names no file or
    // another one; true when the path cannot be looked at for another reason.
    bool still_at(const char* path) const;

    // Called on a file just opened in place of `earlier`, before anything else is written
    // to it: when both are one file and a write to `earlier` stored only part of its
    // bytes, leaving a line cut short (a full disk), that line is ended, so the next one
    // starts a line of its own. False, and failed from then on, when the end cannot be
    // stored.
    bool end_line_cut_in(const log_file& earlier);

private:
    // What one write has stored so far.
    struct stored_bytes {
        bool any = false;
        char last = 0;
    };
    enum class cut : std::uint8_t { none, in_line, after_return };

    bool write_stored(const char* bytes, std::size_t count, stored_bytes& stored);
    bool write_all(const char* bytes, std::size_t count, stored_bytes& stored);

    int descriptor = -1;
    bool regular = false;  // decided at open, so a line costs no look at the file
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::atomic<cut> cut_{cut::none};  // set before failed_, by the write that failed
    std::atomic<bool> failed_{true};
};

}  // namespace platform
