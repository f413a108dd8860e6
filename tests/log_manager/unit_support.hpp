#pragma once

#include <atomic>
#include <cstdlib>
#include <string>

#include <time.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include "modules/logger/src/detail/console_stream.hpp"
#include "modules/logger/src/detail/creator.hpp"
#include "modules/logger/src/detail/lock_policies.hpp"
#include "modules/logger/src/detail/stream.hpp"
#include "modules/logger/src/log_manager.hpp"

namespace log_test {

// Names a stream's file directory/name-<generation>: a test moves to the next
// generation as a change of date moves the real files.
struct generation_naming {
    static std::string& directory()
    {
        static std::string text;
        return text;
    }
    static std::atomic<int>& generation()
    {
        static std::atomic<int> number{1};
        return number;
    }
    static std::string file_of(const std::string& name, int generation)
    {
        return directory() + "/" + name + "-" + std::to_string(generation);
    }
    static std::string log_path(const std::string& name) { return file_of(name, generation()); }
};

// A timer without a thread of its own: the test calls update itself, as the timer thread
// would, and so stands in for that thread.
struct manual_timer {
    template <class F>
    bool start(const F&)
    {
        return true;
    }
    void stop() {}

    boost::posix_time::time_duration period;
};

using file_stream = logger::detail::stream_imp<thread_policy>;
using stream_creator = logger::detail::creator<file_stream, logger::detail::console_stream<thread_policy_class_level>>;
// The log manager with the real streams and locks, on generation-named files.
using unit_manager = logger::LogManager<stream_creator, generation_naming, manual_timer, thread_policy>;

// The process's time zone set for a scope, as a test moves its local date.
class zone_scope {
public:
    explicit zone_scope(const char* zone)
    {
        if (const char* old = std::getenv("TZ"))
            saved = old, had = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    zone_scope(const zone_scope&) = delete;
    zone_scope& operator=(const zone_scope&) = delete;
    ~zone_scope()
    {
        if (had)
            ::setenv("TZ", saved.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string saved;
    bool had = false;
};

}  // namespace log_test
