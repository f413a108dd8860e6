// The demo host's filter block: the sample plug-in loaded, used, listed and unloaded.
#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "tests/examples/demo_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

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

    const std::vector<demo_test::block_case> cases{
        {"the runnable root", root,
         {"filter uppercase: LoadFilter code 0", "filter uppercase: GetFilter code 0",
          "filter uppercase: Apply(\"hello, filters\") gives \"HELLO, FILTERS\"", "filter uppercase: Release gives 1",
          "filters loaded: uppercase", "filter uppercase: UnloadFilter code 0",
          "filter no-such-filter: LoadFilter code 6"}},
        {"no plug-in in filters/", empty.str(),
         {"filter uppercase: LoadFilter code 6", "filters loaded: (none)", "filter no-such-filter: LoadFilter code 6"}},
        {"no filter manager", bare.str(), {}},
    };
    demo_test::expect_blocks(cases, "filter");
}
