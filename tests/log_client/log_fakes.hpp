#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/icore.hpp"
#include "logger/log_manager.hpp"

namespace log_test {

using strings = std::vector<std::string>;

// A log stream that keeps every Write and counts the references given to it.
class recording_stream : public storage::IBasicStream<char> {
public:
    std::int32_t Read(char*, std::int32_t) override { return 0; }
    std::int32_t Write(const char* bytes, std::int32_t count) override
    {
        std::lock_guard<std::mutex> guard(mutex);
        writes.emplace_back(bytes, static_cast<std::size_t>(count));
        return count;
    }
    std::int64_t Seek(std::int64_t, std::int32_t, std::int32_t) override { return 0; }
    std::int64_t Tell(std::int32_t) override { return 0; }
    std::int32_t AddRef() override { return ++add_refs; }
    std::int32_t Release() override { return ++releases; }

    strings written()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return writes;
    }

    std::atomic<int> add_refs{0};
    std::atomic<int> releases{0};

private:
    std::mutex mutex;
    strings writes;
};

// A log manager that gives null for its first `nulls` requests and then its one stream.
class fake_log_manager : public logger::ILogManager {
public:
    storage::IBasicStream<char>* GetLogStream(const char* name) override
    {
        std::this_thread::sleep_for(delay);  // widens the window that two first lines share
        std::lock_guard<std::mutex> guard(mutex);
        names.push_back(name ? name : "(null)");
        if (nulls > 0) {
            --nulls;
            return nullptr;
        }
        return &stream;
    }

    strings requests()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return names;
    }

    recording_stream stream;
    int nulls = 0;
    std::chrono::milliseconds delay{0};

private:
    std::mutex mutex;
    strings names;
};

// A core whose GetInterface gives a programmed result and pointer, counting the calls.
class log_core : public core::ICore {
public:
    std::int32_t GetInterface(std::uint32_t class_id, void** out) override
    {
        std::this_thread::sleep_for(delay);
        std::lock_guard<std::mutex> guard(mutex);
        ids.push_back(class_id);
        *out = manager;
        return code;
    }
    std::int32_t GetPath(std::uint32_t, char*, std::uint32_t) override { return 0; }
    bool SetPath(std::uint32_t, const char*, std::uint32_t) override { return true; }
    const char* GetTypeName() override { return "LogCore"; }

    // Answers 0 with this manager from now on.
    void serve(logger::ILogManager* log_manager)
    {
        std::lock_guard<std::mutex> guard(mutex);
        code = 0;
        manager = static_cast<core::IInterface*>(log_manager);
    }

    std::vector<std::uint32_t> requests()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return ids;
    }

    std::int32_t code = 3;
    void* manager = nullptr;
    std::chrono::milliseconds delay{0};

private:
    std::mutex mutex;
    std::vector<std::uint32_t> ids;
};

}  // namespace log_test
