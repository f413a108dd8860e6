// The timer thread: periods, handler calls and an end that never waits for a sleep.
#include <condition_variable>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "modules/logger/src/detail/event_policy.hpp"
#include "tests/log_manager/log_support.hpp"

namespace {

using logger::detail::event_policy;
using boost::posix_time::time_duration;

// What the handler did, watched from the test thread.
struct handler_log {
    // Guards calls and returned, which the timer thread writes while the test thread waits on
    // them.
    std::mutex mutex;
    std::condition_variable changed;
    int calls = 0;
    bool returned = false;

    template <class Predicate>
    bool wait_for(Predicate done)
    {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate runs with the mutex held. After 30 seconds without success this answers
        // false, so a missing call fails the test instead of hanging it.
        return changed.wait_for(lock, std::chrono::seconds(30), [&] { return done(*this); });
    }
};

}  // namespace

TEST(EventPolicy, SleepsAPeriodInWholeMilliseconds)
{
    struct case_ {
        time_duration period;
        std::uint32_t milliseconds;
    };
    // Fractions are cut off, not rounded: 1999 us gives 1 and 999 us gives 0. A whole day, 86400 *
    // 1000, still fits 32 bits.
    const case_ cases[] = {
        {boost::posix_time::seconds(86400), 86400000u},
        {boost::posix_time::seconds(1), 1000u},
        {boost::posix_time::microseconds(1999), 1u},
        {boost::posix_time::microseconds(999), 0u},
        {time_duration(0, 0, 0), 0u},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.milliseconds, event_policy::milliseconds_of(c.period)) << c.period.total_microseconds() << " us";
}

TEST(EventPolicy, CallsTheHandlerAfterEachPeriodItReadsAfresh)
{
    // Declared outside the timer's block, because the handler uses it until the timer is gone.
    handler_log log;
    {
        event_policy timer;
        timer.period = boost::posix_time::milliseconds(1);
        timer.start([&] {
            std::lock_guard<std::mutex> lock(log.mutex);
            // From the third call on the period is an hour: the next sleep takes it.
            timer.period = ++log.calls >= 3 ? time_duration(1, 0, 0) : boost::posix_time::milliseconds(1);
            log.changed.notify_all();
        });
        ASSERT_TRUE(log.wait_for([](handler_log& l) { return l.calls >= 3; }));
    }
    // A period read only once at the start would have stayed at 1 ms and could have brought more
    // calls than three.
    EXPECT_EQ(3, log.calls);
}

TEST(EventPolicy, DestroyedWhileItSleepsItEndsAtOnceWithoutACall)
{
    int calls = 0;
    long threads_with_timer = 0;
    {
        event_policy timer;
        timer.period = boost::posix_time::hours(24);
        timer.start([&] { ++calls; });
        // Counted while the timer's thread exists, so one thread fewer after the block means that
        // it has ended.
        threads_with_timer = log_test::threads_in_process();
    }
    EXPECT_EQ(0, calls);
    EXPECT_TRUE(log_test::threads_come_to(threads_with_timer - 1));
}

TEST(EventPolicy, DestroyedWhileTheHandlerRunsItWaitsForItAndCallsNoMore)
{
    handler_log log;
    std::mutex gate;
    // Held by the test from the start, so the first handler call counts itself and then stops at
    // the gate.
    std::unique_lock<std::mutex> closed(gate);
    auto timer = std::make_unique<event_policy>();
    timer->period = boost::posix_time::milliseconds(1);
    timer->start([&] {
        {
            // This lock must be given up before the gate is waited for, or the test thread could
            // never see the first call.
            std::lock_guard<std::mutex> lock(log.mutex);
            ++log.calls;
            log.changed.notify_all();
        }
        std::lock_guard<std::mutex> wait_for_the_gate(gate);
        std::lock_guard<std::mutex> lock(log.mutex);
        log.returned = true;
    });
    ASSERT_TRUE(log.wait_for([](handler_log& l) { return l.calls == 1; }));

    bool returned_before_the_end = false;
    std::thread destroyer([&] {
        timer.reset();
        // Reached only after the destructor is done. Had it not waited for the handler, returned
        // would still be false here, as the gate is closed.
        std::lock_guard<std::mutex> lock(log.mutex);
        returned_before_the_end = log.returned;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // give the destroyer time to start waiting
    closed.unlock();
    destroyer.join();
    EXPECT_TRUE(returned_before_the_end);
    // With a period of 1 ms a further call would have followed soon, had the destruction not
    // prevented it.
    EXPECT_EQ(1, log.calls);
}
