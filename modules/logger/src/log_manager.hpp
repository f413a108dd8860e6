#pragma once

#include <cstring>
#include <list>
#include <map>
#include <string>

#include <boost/bind/bind.hpp>
#include <boost/shared_ptr.hpp>

#include "logger/log_manager.hpp"
#include "modules/logger/src/detail/midnight.hpp"
#include "modules/logger/src/detail/report.hpp"
#include "modules/logger/src/detail/signatures.hpp"
#include "platform/local_time.hpp"

namespace logger {

// The log manager: one file stream per stream name on the file of that name and the
// local date, the console stream for "console", and a timer thread that moves every open
// file stream to the new date's file at each local midnight.
//   Creator: makes file streams, names the file and console stream types.
//   PathnamePolicy: log_path(name), the file of a name for the current date.
//   EventPolicy: the timer (period, start, and stop before anything else is destroyed).
//   ThreadPolicy: the manager lock, an object-level recursive lockable.
// Lock order: manager lock, then a stream lock or the core client's locks; a stream
// reports its last release only after leaving its own lock.
template <class Creator, class PathnamePolicy, class EventPolicy, class ThreadPolicy>
class LogManager : public ILogManager, public ThreadPolicy {
public:
    using file_stream = typename Creator::file_stream;
    using console_stream = typename Creator::console;

    // Starts the timer thread, which first wakes at the next local midnight; raises when
    // it cannot.
    LogManager()
    {
        timer.period = time_to_midnight();
        timer.start(boost::bind(&LogManager::update, this));
    }

    // The timer thread ends before any stream is destroyed, so no switch runs on a
    // manager being taken apart. Streams that callers still hold die here too.
    ~LogManager() override { timer.stop(); }

    storage::IBasicStream<char>* GetLogStream(const char* name) noexcept override
    {
        if (!name)
            return nullptr;
        try {
            typename ThreadPolicy::Lock guard(*this);
            purge_released();
            if (std::strcmp(name, "console") == 0)
                return get_console();
            auto entry = streams.find(name);
            if (entry == streams.end()) {
                const std::string path = PathnamePolicy::log_path(name);
                boost::shared_ptr<file_stream> stream(Creator::create_stream(path, release_callback()));
                entry = streams.emplace(name, stream).first;
            }
            entry->second->AddRef();
            return entry->second.get();
        } catch (...) {
            detail::report_current_exception(detail::get_log_stream_signature);
            return nullptr;
        }
    }

    // The daily switch, on the timer thread: every open file stream whose file name has
    // changed gets a freshly opened file; a failure ends the pass, and what was moved
    // stays moved.
    void update() noexcept
    {
        try {
            typename ThreadPolicy::Lock guard(*this);
            purge_released();
            for (auto& entry : streams) {
                const std::string path = PathnamePolicy::log_path(entry.first);
                if (path == entry.second->path())
                    continue;
                // Never handed out, so it reports no release; it leaves with the old file.
                const boost::shared_ptr<file_stream> fresh(Creator::create_stream(path, release_callback()));
                entry.second->exchange_context(*fresh);
            }
            timer.period = time_to_midnight();
        } catch (...) {
            detail::report_current_exception(detail::update_signature);
        }
    }

    // The release callback of every file stream: queues it for the next purge.
    void on_stream_released(file_stream* stream)
    {
        if (!stream)
            return;
        typename ThreadPolicy::Lock guard(*this);
        released_list.push_back(stream);
    }

    // Under the manager lock.
    void purge_released()
    {
        for (file_stream* stream : released_list)
            remove_stream(stream);
        released_list.clear();
    }

    // Under the manager lock. Destroys the stream only while it holds no reference: a
    // stream whose count fell to 0 may have been handed out again before its release was
    // queued. A queued pointer is read only once it is found in the table, since a stream
    // queued twice may be gone already.
    void remove_stream(file_stream* stream)
    {
        for (auto entry = streams.begin(); entry != streams.end(); ++entry) {
            if (entry->second.get() != stream)
                continue;
            if (stream->references() <= 0)
                streams.erase(entry);
            return;
        }
    }

    // Under the manager lock.
    console_stream* get_console()
    {
        if (!console)
            console.reset(new console_stream);
        return console.get();
    }

    // The real time from now to the next local midnight, in whole seconds.
    static boost::posix_time::time_duration time_to_midnight()
    {
        return detail::time_to_midnight_at(platform::calendar_seconds());
    }

private:
    auto release_callback() { return boost::bind(&LogManager::on_stream_released, this, boost::placeholders::_1); }

    EventPolicy timer;
    boost::shared_ptr<console_stream> console;
    std::map<std::string, boost::shared_ptr<file_stream>> streams;
    std::list<file_stream*> released_list;
};

}  // namespace logger
