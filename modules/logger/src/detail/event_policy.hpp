#pragma once

#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>
#include <boost/function.hpp>
#include <boost/thread/thread.hpp>

namespace logger::detail {

// The log manager's one background thread: sleeps for `period`, calls the handler, and
// again, until the policy is destroyed. Each sleep is one interruptible wait on the
// monotonic clock, so a change of the wall clock neither shortens nor lengthens it.
class event_policy {
public:
    event_policy() = default;
    event_policy(const event_policy&) = delete;
    event_policy& operator=(const event_policy&) = delete;
    ~event_policy() { stop(); }

    // Stores the handler and starts the thread; raises the thread library's resource
    // error when the thread cannot be created. Called once, after `period` is set.
    template <class F>
    bool start(const F& f)
    {
        handler = f;
        thread = boost::thread(&event_policy::run, this);
        return true;
    }

    // Interrupts the thread and waits for its end: a sleeping thread ends at once without
    // calling the handler; a running handler is waited for and not called again.
    void stop();

    // The thread's body; ends only by interruption.
    void run();

    // A period as the sleep takes it: whole milliseconds, narrowed to 32 bits unsigned.
    static std::uint32_t milliseconds_of(const boost::posix_time::time_duration& period);

private:
    boost::thread thread;
    boost::function<void()> handler;

public:
    // Written by the owner before start and afterwards only from within the handler;
    // read before every sleep.
    boost::posix_time::time_duration period{0, 0, 0};
};

}  // namespace logger::detail
