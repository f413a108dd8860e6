#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/exception/enable_error_info.hpp>
#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/throw_exception.hpp>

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
    stream_imp(const std::string& path, const Callback& release) : context_(new context)
    {
        context_->path = path;
        context_->file.open(path.c_str());
        context_->release = release;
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
        // The stream lock is held only to take the current context: the bytes then go to
        // its file by one append, while other threads write too, and the file stays open
        // until the last of them is done, even when the daily switch has moved on.
        boost::shared_ptr<context> current;
        {
            typename ThreadPolicy::Lock guard(*this);
            current = context_;
        }
        if (current->file.failed())
            return -1;
        return current->file.write(buffer, static_cast<std::size_t>(count)) ? count : -1;
    }

    std::int64_t Seek(std::int64_t, std::int32_t, std::int32_t) override { return 0; }
    std::int64_t Tell(std::int32_t) override { return 0; }

    // The path the current file was opened with. Changed only by exchange_context, which
    // its caller serialises with this read.
    const std::string& path() const { return context_->path; }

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
    boost::shared_ptr<context> context_;
};

}  // namespace logger::detail
