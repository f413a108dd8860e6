#pragma once

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/run_command.hpp"

// What the tests of the demo host's manager blocks share.
namespace demo_test {

using strings = std::vector<std::string>;

inline bool starts_with(const std::string& line, const std::string& prefix)
{
    return line.rfind(prefix, 0) == 0;
}

// One manager's block of the demo's output: the lines that start with the prefix, in order.
inline strings lines_starting(const strings& lines, const std::string& prefix)
{
    strings block;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(block),
                 [&](const std::string& line) { return starts_with(line, prefix); });
    return block;
}

// A root to run the demo host on, and the block its output must hold there.
struct block_case {
    const char* name;
    std::string root;
    strings block;
};

// Runs the demo host on each case's root: a clean exit with nothing on stderr, and the block
// that `block_of` reads from the output as the case has it. A block (its lines start with the
// prefix) comes after the managers were asked for, before the shut-down.
template <class Read>
void expect_blocks(const std::vector<block_case>& cases, const std::string& prefix, Read block_of)
{
    const auto first_starting = [](const strings& lines, const std::string& start) {
        return std::find_if(lines.begin(), lines.end(), [&](const std::string& line) { return starts_with(line, start); });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test_support::run_command({QEL_DEMO_HOST, c.root});
        ASSERT_EQ(0, result.exit_code) << result.err;
        EXPECT_EQ("", result.err);
        const strings lines = result.out_lines();
        EXPECT_EQ(c.block, block_of(lines));
        if (!c.block.empty()) {
            EXPECT_LT(first_starting(lines, "class 4 "), first_starting(lines, prefix));
        }
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("shut down", lines.back());
    }
}

// The same, where the block is the lines that start with the prefix, as they are.
inline void expect_blocks(const std::vector<block_case>& cases, const std::string& prefix)
{
    expect_blocks(cases, prefix, [&](const strings& lines) { return lines_starting(lines, prefix); });
}

}  // namespace demo_test
