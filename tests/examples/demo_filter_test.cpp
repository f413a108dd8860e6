// The demo host's filter block: the sample plug-in loaded, used, listed and unloaded.
#include <algorithm>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/examples/demo_support.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using demo_test::strings;

const std::string root = QEL_ROOT_DIR;

}  // namespace

TEST(DemoFilter, LoadsUsesListsAndUnloadsTheSampleFilter)
{
    // A root with the filter manager but no plug-in, and one with no filter manager.
    test_support::temp_dir empty, bare;
    for (const auto* dir : {&empty, &bare})
        std::filesystem::create_directories(*dir / "bin");
    std::filesystem::copy_file(root + "/bin/qel-core.so", empty / "bin/qel-core.so");
    std::filesystem::copy_file(root + "/bin/qel-filter.so", empty / "bin/qel-filter.so");
    std::filesystem::copy_file(root + "/bin/qel-core.so", bare / "bin/qel-core.so");

    struct case_ {
        const char* name;
        std::string root;
        strings block;
    };
    const case_ cases[] = {
        {"the runnable root", root,
         {"filter uppercase: LoadFilter code 0", "filter uppercase: GetFilter code 0",
          "filter uppercase: Apply(\"hello, filters\") gives \"HELLO, FILTERS\"", "filter uppercase: Release gives 1",
          "filters loaded: uppercase", "filter uppercase: UnloadFilter code 0",
          "filter no-such-filter: LoadFilter code 6"}},
        {"no plug-in in filters/", empty.str(),
         {"filter uppercase: LoadFilter code 6", "filters loaded: (none)", "filter no-such-filter: LoadFilter code 6"}},
        {"no filter manager", bare.str(), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = test_support::run_command({QEL_DEMO_HOST, c.root});
        ASSERT_EQ(0, result.exit_code) << result.err;
        EXPECT_EQ("", result.err);
        const strings lines = result.out_lines();
        EXPECT_EQ(c.block, demo_test::lines_starting(lines, "filter"));
        // The block comes after the managers were asked for, before the shut-down.
        if (!c.block.empty())
            demo_test::expect_block_in_place(lines, "filter");
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("shut down", lines.back());
    }
}
