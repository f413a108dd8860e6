/*
 * Pins climbs_out on text alone: the count of names minus ".." components must never fall below
 * zero, first between slashes, then between separators chosen by the caller.
 */
#include <gtest/gtest.h>

#include "tool/climbs_out.hpp"

TEST(ClimbsOut, JudgesTheTextAlone)
{
    struct case_ {
        const char* path;
        bool climbs;
    };
    // "a/../../a" counts 1, 0, -1 and climbs, though its last name would bring the count back to
    // 0.
    const case_ cases[] = {
        {"", false},          {"a", false},          {"a/b", false},       {".", false},
        {"./a", false},       {"a//b", false},       {"..a", false},       {"a..", false},
        {"...", false},       {"a/..", false},       {"a/../b", false},    {"a/b/../../c", false},
        {"..", true},         {"../a", true},        {"./..", true},       {"a/../..", true},
        {"a/../../a", true},  {"a//../../b", true},  {"/..", true},        {"a/./../..", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.climbs, tool::climbs_out(c.path)) << c.path;
}

TEST(ClimbsOut, TakesTheCallersSeparators)
{
    const auto slash_or_backslash = [](char c) { return c == '/' || c == '\\'; };
    // With both separators the count goes 1, 0, -1; with the slash alone the text is one name.
    EXPECT_TRUE(tool::climbs_out("a\\..\\..", slash_or_backslash));
    EXPECT_FALSE(tool::climbs_out("a\\..\\..", [](char c) { return c == '/'; }));
}
