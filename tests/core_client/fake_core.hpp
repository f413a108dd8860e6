#pragma once

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/icore.hpp"

namespace test_support {

// A core that answers GetPath like the registry and records every call made on it. It can
// lengthen a path right after answering, as a SetPath from another thread would.
class fake_core : public core::ICore {
public:
    std::int32_t GetInterface(std::uint32_t class_id, void**) override
    {
        calls.push_back("GetInterface " + std::to_string(class_id));
        return 2;
    }

    std::int32_t GetPath(std::uint32_t key, char* buffer, std::uint32_t size) override
    {
        calls.push_back("GetPath " + std::to_string(key) + (buffer ? " buffer " : " null ") + std::to_string(size));
        auto found = paths.find(key);
        if (found == paths.end())
            return 0;
        const std::size_t length = ::strnlen(found->second.c_str(), found->second.size());
        const auto needed = static_cast<std::int32_t>(length + 1);
        if (buffer && static_cast<std::int32_t>(size) >= needed)
            std::memcpy(buffer, found->second.c_str(), length + 1);
        if (growths > 0) {
            --growths;
            found->second += growth;
        }
        return needed;
    }

    bool SetPath(std::uint32_t key, const char*, std::uint32_t length) override
    {
        calls.push_back("SetPath " + std::to_string(key) + " " + std::to_string(length));
        return true;
    }

    const char* GetTypeName() override { return "FakeCore"; }

    std::map<std::uint32_t, std::string> paths;
    std::vector<std::string> calls;
    int growths = 0;  // how many answers are followed by a longer path
    std::string growth;
};

}  // namespace test_support
