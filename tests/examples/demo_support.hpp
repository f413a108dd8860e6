#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// What the tests of the demo host's manager blocks share.
namespace demo_test {

using strings = std::vector<std::string>;

// One manager's block of the demo's output: the lines that start with the prefix, in order.
inline strings lines_starting(const strings& lines, const std::string& prefix)
{
    strings block;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(block),
                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
    return block;
}

// A block comes after the managers were asked for, before the shut-down.
inline void expect_block_in_place(const strings& lines, const std::string& prefix)
{
    const auto starts = [](const std::string& prefix) {
        return [prefix](const std::string& line) { return line.rfind(prefix, 0) == 0; };
    };
    const auto first = std::find_if(lines.begin(), lines.end(), starts(prefix));
    const auto asked = std::find_if(lines.begin(), lines.end(), starts("class 4 "));
    EXPECT_LT(asked, first);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ("shut down", lines.back());
}

}  // namespace demo_test
