#pragma once

#include <sys/resource.h>

#include <csignal>
#include <cstdint>

namespace test_support {

// Lowers this process's file size limit while it lives, which stops writes as a full
// disk would: a write past the limit fails (EFBIG), one across it is cut short.
class file_size_limit {
public:
    explicit file_size_limit(std::uint64_t bytes)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        active = set(static_cast<rlim_t>(bytes));
    }
    file_size_limit(const file_size_limit&) = delete;
    file_size_limit& operator=(const file_size_limit&) = delete;
    ~file_size_limit() { lift(); }

    void lift()
    {
        if (active)
            active = !set(RLIM_INFINITY);
    }

    bool active = false;

private:
    static bool set(rlim_t soft)
    {
        rlimit limit{};
        if (::getrlimit(RLIMIT_FSIZE, &limit) != 0)
            return false;
        limit.rlim_cur = soft;
        return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
};

}  // namespace test_support
