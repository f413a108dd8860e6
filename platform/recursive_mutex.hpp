#pragma once

#include <mutex>

namespace platform {

// A Windows critical section: recursive, shaped as a Loki mutex policy. Loki's own
// pthread mutex is not recursive, so a nested lock from one thread would deadlock.
class recursive_mutex {
public:
    recursive_mutex() = default;
    recursive_mutex(const recursive_mutex&) = delete;
    recursive_mutex& operator=(const recursive_mutex&) = delete;

    void Lock() { mutex_.lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

}  // namespace platform
