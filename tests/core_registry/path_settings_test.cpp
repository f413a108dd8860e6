// The directory settings through the real qel-core.so's core interface.
#include <cstring>
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "modules/core/src/core_manager.hpp"
#include "tests/core_registry/registry_support.hpp"

using namespace registry_test;

namespace {

struct set_call {
    std::uint32_t key;
    const char* text;
    std::uint32_t length;
    bool result;
};

// Keys 0 to 8 of a registry; any key not listed must be absent.
using path_table = std::map<std::uint32_t, std::string>;

path_table derived(const std::string& base)
{
    return {{2, base + "/bin"},
            {3, base + "/filters"},
            {4, base + "/bin/services"},
            {5, base + "/bin/storages"},
            {6, base + "/logs"}};
}

path_table with(path_table table, std::uint32_t key, const std::string& text)
{
    table[key] = text;
    return table;
}

class PathSettings : public ::testing::Test {
protected:
    loaded_core core;
};

}  // namespace

TEST_F(PathSettings, SetPathAppendsAndDerivesKeysTwoToSix)
{
    const std::uint32_t too_long = 4294967295u;
    struct case_ {
        const char* name;
        std::vector<set_call> calls;
        path_table expected;
    };
    const case_ cases[] = {
        {"new registry has no keys", {}, {}},
        {"root", {{1, "C:/app", 6, true}}, with(derived("C:/app"), 1, "C:/app")},
        {"empty root", {{1, "", 0, true}}, with(derived(""), 1, "")},
        {"second root call appends", {{1, "C:/app", 6, true}, {1, "/x", 2, true}}, with(derived("C:/app/x"), 1, "C:/app/x")},
        {"length cuts the text", {{1, "C:/appXYZ", 6, true}}, with(derived("C:/app"), 1, "C:/app")},
        {"root ending in a separator doubles it", {{1, "C:/app/", 7, true}}, with(derived("C:/app/"), 1, "C:/app/")},
        {"null text creates the key", {{1, nullptr, 5, true}}, with(derived(""), 1, "")},
        {"null text appends nothing", {{1, "C:/app", 6, true}, {1, nullptr, 5, true}}, with(derived("C:/app"), 1, "C:/app")},
        {"another key derives from its own text",
         {{1, "C:/app", 6, true}, {7, "E:/other", 8, true}},
         with(with(derived("E:/other"), 1, "C:/app"), 7, "E:/other")},
        {"key zero derives too", {{0, "Z", 1, true}}, with(derived("Z"), 0, "Z")},
        {"a directory key on a new registry", {{2, "X", 1, true}}, derived("X")},
        {"a directory key gets its suffix again",
         {{1, "C:/app", 6, true}, {2, "Y", 1, true}},
         with(derived("C:/app/binY"), 1, "C:/app")},
        {"oversized length changes nothing", {{1, "C:/app", 6, true}, {1, "junk", too_long, false}}, with(derived("C:/app"), 1, "C:/app")},
        {"oversized length leaves only the created key", {{8, "x", too_long, false}}, {{8, ""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        registry cores(core);
        for (const auto& call : c.calls)
            EXPECT_EQ(call.result, cores->SetPath(call.key, call.text, call.length));
        for (std::uint32_t key = 0; key <= 8; ++key) {
            const auto expected = c.expected.find(key);
            EXPECT_EQ(expected == c.expected.end() ? "(absent)" : expected->second, read_path(cores.core, key))
                << "key " << key;
        }
    }
}

TEST_F(PathSettings, GetPathCopiesOnlyIntoABufferOfTheSignedSizeNeeded)
{
    const std::string bin = "C:/app/bin";
    const auto needed = static_cast<std::int32_t>(bin.size() + 1);
    struct case_ {
        const char* name;
        std::uint32_t key;
        std::uint32_t size;
        std::int32_t result;
        bool copies;
    };
    const case_ cases[] = {
        {"absent key", 9, 64, 0, false},
        {"no buffer size", 2, 0, needed, false},
        {"one byte short", 2, static_cast<std::uint32_t>(needed - 1), needed, false},
        {"exact size", 2, static_cast<std::uint32_t>(needed), needed, true},
        {"largest positive size", 2, 2147483647u, needed, true},
        {"size negative as signed", 2, 2147483648u, needed, false},
        {"all bits set", 2, 4294967295u, needed, false},
    };
    registry cores(core);
    ASSERT_TRUE(cores->SetPath(1, "C:/app", 6));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(c.result, cores->GetPath(c.key, buffer, c.size));
        const std::string expected = c.copies ? bin + '\0' + std::string(63 - bin.size(), '#') : std::string(64, '#');
        EXPECT_EQ(expected, std::string(buffer, sizeof buffer));
    }
}

TEST_F(PathSettings, GetPathWithoutABufferCopiesNothing)
{
    registry cores(core);
    ASSERT_TRUE(cores->SetPath(1, "C:/app", 6));
    EXPECT_EQ(7, cores->GetPath(1, nullptr, 64));
}

TEST_F(PathSettings, TextWithAZeroByteReadsUpToIt)
{
    const char text[] = {'a', 'b', '\0', 'c', 'd'};
    registry cores(core);
    ASSERT_TRUE(cores->SetPath(1, text, sizeof text));
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(3, cores->GetPath(1, buffer, sizeof buffer));
    EXPECT_EQ(std::string("ab\0#####", 8), std::string(buffer, sizeof buffer));
    EXPECT_EQ(3, cores->GetPath(2, nullptr, 0));
}

// path_of is the registry's own read of a key, which GetInterface uses; it keeps every byte.
TEST(PathOf, ReturnsTheWholeTextWithoutCreatingTheKey)
{
    const char text[] = {'a', 'b', '\0', 'c', 'd'};
    core::core_manager registry;
    EXPECT_EQ("", registry.path_of(1));
    EXPECT_EQ(0, registry.GetPath(1, nullptr, 0));
    ASSERT_TRUE(registry.SetPath(1, text, sizeof text));
    EXPECT_EQ(std::string(text, sizeof text), registry.path_of(1));
    EXPECT_EQ(std::string(text, sizeof text) + "/bin", registry.path_of(2));
    EXPECT_EQ("", registry.path_of(7));
    EXPECT_EQ(0, registry.GetPath(7, nullptr, 0));
}
