#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/exception/enable_error_info.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/throw_exception.hpp>

#include "platform/coarse_clock.hpp"
#include "platform/log_file.hpp"
#include "storage/stream.hpp"
#include "tool/refcount_policy.hpp"

namespace logger::detail {

// The file log stream: appends to one log file, counts references under its own lock
// and, at its last Release, reports itself to its log manager instead of deleting itself.
template <class ThreadPolicy>
class stream_imp : public storage::IBasicStream<char>, public ThreadPolicy, public tool::refcount_policy {
public:
    using callback = boost::function<void(stream_imp*)>;

    // What the daily switch exchanges between two streams: the open file and what goes
    // with it. Destroyed path first, then the file (closing it), then the callback.
    struct context {
        callback release;
        platform::log_file file;
        std::string path;
    };

    // Raises "Stream or callback invalid" when the file cannot be opened for appending or
    // the callback is empty.
    template <class Callback>
    stream_imp(const std::string& path, const Callback& release)
        : context_(open_context(path, release)), next_look(platform::coarse_milliseconds() + look_interval)
    {
        if (context_->file.failed() || context_->release.empty())
            BOOST_THROW_EXCEPTION(boost::enable_error_info(std::runtime_error("Stream or callback invalid")));
    }

    std::int32_t AddRef() override
    {
        typename ThreadPolicy::Lock guard(*this);
        return add_reference();
    }

    std::int32_t Release() override
    {
        std::int32_t left;
        callback release;
        {
            typename ThreadPolicy::Lock guard(*this);
            left = drop_reference();
            if (left == 0)
                release = context_->release;
        }
        // Outside the stream lock: the callback takes the log manager's lock, which is
        // never taken under a stream lock. The manager may destroy this stream as soon as
        // it has queued it, so nothing of it is touched afterwards.
        if (left == 0)
            release(this);
        return left;
    }

    std::int32_t Read(char*, std::int32_t) override { return 0; }

    std::int32_t Write(const char* buffer, std::int32_t count) override
    {
        if (count < 0 || (count > 0 && !buffer))
            return -1;
        follow_path_when_due();
        // The stream lock is held only to take the current context: the bytes then go to
        // its file by one append, while other threads write too, and the file stays open
        // until the last of them is done, even when the daily switch has moved on.
        const boost::shared_ptr<context> current = current_context();
        if (current->file.failed())
            return -1;
        return current->file.write(buffer, static_cast<std::size_t>(count)) ? count : -1;
    }

    std::int64_t Seek(std::int64_t, std::int32_t, std::int32_t) override { return 0; }
    std::int64_t Tell(std::int32_t) override { return 0; }

    // The path the current file was opened with.
    std::string path() { return current_context()->path; }

    // The count as it stands, read under the stream lock.
    std::int32_t references()
    {
        typename ThreadPolicy::Lock guard(*this);
        return count;
    }

    // Gives this stream the other's context and the other this one's, under this stream's
    // lock, so a Write lands wholly in the old file or wholly in the new one. The other
    // stream must not be in use by anyone else.
    void exchange_context(stream_imp& other)
    {
        typename ThreadPolicy::Lock guard(*this);
        context_.swap(other.context_);
    }

private:
    static constexpr std::int64_t look_interval = 1000;  // milliseconds

    template <class Callback>
    static boost::shared_ptr<context> open_context(const std::string& path, const Callback& release)
    {
        const boost::shared_ptr<context> fresh(new context);
        fresh->path = path;
        fresh->file.open(path.c_str());
        fresh->release = release;
        return fresh;
    }

    boost::shared_ptr<context> current_context()
    {
        typename ThreadPolicy::Lock guard(*this);
        return context_;
    }

    // Anyone may remove or replace the open file here, and a file whose open or write has
    // failed (a missing directory, a full disk) writes nothing more. Once a second one
    // writer looks at the path. A failed file is opened there anew, and the stream moves
    // to it as soon as that open works, with a line that a failed write cut short in that
    // file ended first; a try that fails changes nothing and reports nothing. A working
    // file that the path no longer names is left for a new file there, as the daily switch
    // does, even when that one cannot be opened. The rest pay a clock read.
    void follow_path_when_due() noexcept
    {
        const std::int64_t now = platform::coarse_milliseconds();
        std::int64_t due = next_look.load(std::memory_order_relaxed);
        if (now < due || !next_look.compare_exchange_strong(due, now + look_interval, std::memory_order_relaxed))
            return;
        try {
            const boost::shared_ptr<context> current = current_context();
            const bool failed = current->file.failed();
            if (!failed && current->file.still_at(current->path.c_str()))
                return;
            const boost::shared_ptr<context> fresh = open_context(current->path, current->release);
            if (failed && !fresh->file.end_line_cut_in(current->file))
                return;
            typename ThreadPolicy::Lock guard(*this);
            if (context_ == current)  // else the daily switch came first
                context_ = fresh;
        } catch (...) {
            // without memory for a new context the old file stays; the next look tries again
        }
    }

    boost::shared_ptr<context> context_;
    std::atomic<std::int64_t> next_look;
};

}  // namespace logger::detail
