/*
 * Takes a Loki class-level lock over platform::recursive_mutex twice in one thread, and has a
 * second thread wait for it until both holds are given back.
 */
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tool/loki_threading.hpp"

namespace {

struct guarded {};
using class_lock = Loki::ClassLevelLockable<guarded, platform::recursive_mutex>;

}  // namespace

TEST(RecursiveMutex, OneThreadMayLockAClassLevelLockAgain)
{
    class_lock::Lock outer;
    class_lock::Lock inner;  // a Windows critical section nests; Loki's pthread mutex would hang here
    SUCCEED();
}

TEST(RecursiveMutex, OtherThreadsWaitUntilTheLastUnlock)
{
    std::atomic<bool> entered{false};
    std::thread other;
    {
        class_lock::Lock outer;
        {
            class_lock::Lock inner;
            other = std::thread([&] {
                class_lock::Lock lock;
                entered = true;
            });
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(entered);  // still held once
    }
    // Comes after the outer lock's scope: joined inside it, the two threads would wait for each
    // other for ever.
    other.join();
    EXPECT_TRUE(entered);
}
