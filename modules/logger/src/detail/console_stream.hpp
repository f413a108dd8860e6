#pragma once

#include <cstdint>
#include <iostream>

#include "platform/pipe_signal.hpp"
#include "storage/stream.hpp"

namespace logger::detail {

// The console stream: the process's standard output under the library-wide console lock.
// Shared and uncounted: AddRef and Release count nothing and answer 0.
template <class ThreadPolicyClassLevel>
class console_stream : public storage::IBasicStream<char>, public ThreadPolicyClassLevel {
public:
    std::int32_t Read(char*, std::int32_t) override { return 0; }

    // The count, whatever the state of the standard output. Each Write flushes inside the
    // guard, so none of its bytes goes out later (at exit, or in the host's own flush),
    // where a standard output whose reader has gone would end the process by SIGPIPE.
    std::int32_t Write(const char* buffer, std::int32_t count) override
    {
        if (count < 0 || (count > 0 && !buffer))
            return -1;
        typename ThreadPolicyClassLevel::Lock guard;
        platform::without_pipe_signal([&] {
            try {
                std::cout.write(buffer, count);
                std::cout.flush();
            } catch (...) {
                // a standard output set to raise on failure reports nothing here either
            }
        });
        return count;
    }

    std::int64_t Seek(std::int64_t, std::int32_t, std::int32_t) override { return 0; }
    std::int64_t Tell(std::int32_t) override { return 0; }
};

}  // namespace logger::detail
