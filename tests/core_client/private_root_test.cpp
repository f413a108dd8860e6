// The core client that loads qel-core itself, from "/bin" + "/" + "qel-core". A child
// process with a mount table of its own shows it a chosen directory at /bin, so the
// machine's /bin is never touched.
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/hosted_core.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using strings = std::vector<std::string>;

const std::string fixture_dir = std::string(QEL_FIXTURE_DIR) + "/core_client";

strings fields_of(const std::string& line)
{
    strings fields;
    std::istringstream text(line);
    for (std::string field; std::getline(text, field, '\t');)
        fields.push_back(field);
    return fields;
}

// Runs the child on the fixture with these steps; skips the test where the child can have
// no mount table of its own.
strings run_child(const strings& steps)
{
    strings argv{QEL_PRIVATE_ROOT_CHILD, fixture_dir + "/fx-path-reader"};
    argv.insert(argv.end(), steps.begin(), steps.end());
    const auto result = test_support::run_command(argv);
    EXPECT_EQ(0, result.exit_code) << result.err;
    return result.out_lines();
}

#define RUN_CHILD_OR_SKIP(lines, ...)                                                          \
    const strings lines = run_child(__VA_ARGS__);                                              \
    if (!lines.empty() && fields_of(lines.front()).front() == "unavailable")                   \
    GTEST_SKIP() << "mount namespaces are unavailable here, so the load of qel-core from /bin " \
                    "is not shown: "                                                           \
                 << fields_of(lines.front()).back()

// A read that failed inside load_core_library: type, message and pathname as expected.
void expect_load_error(const std::string& line, const std::string& type, const std::string& message,
                       const std::string& pathname)
{
    const strings fields = fields_of(line);
    ASSERT_EQ(9u, fields.size()) << line;
    EXPECT_EQ("error", fields[2]);
    EXPECT_EQ(type, fields[3]);
    EXPECT_EQ(message, fields[4]);
    EXPECT_EQ(pathname, fields[5]);
    EXPECT_NE(std::string::npos, fields[6].find("core::manager::load_core_library(const char*)")) << fields[6];
    EXPECT_EQ("core/manager.cpp", fields[7]);
    EXPECT_NE("0", fields[8]);
}

}  // namespace

TEST(CoreClientOwnCore, LoadsQelCoreFromBinOnceItIsThere)
{
    test_support::temp_dir empty, bin;
    test_support::place_built_library(bin.path(), "qel-core", test_support::placement::copy);

    RUN_CHILD_OR_SKIP(lines, {"mount", empty.str(), "read", "4", "core-loaded", "mount", bin.str(), "read", "4",
                              "read", "6", "read", "1", "read", "2", "read", "7", "module-core", "core-loaded",
                              "unload", "core-loaded"});
    ASSERT_EQ(11u, lines.size()) << testing::PrintToString(lines);
    expect_load_error(lines[0], "std::runtime_error", "Can't load library", "/bin/qel-core");
    EXPECT_EQ("core-loaded\tno", lines[1]);
    // A registry of its own, given the empty root.
    const strings expected{
        "read\t4\tpath\t/bin/services", "read\t6\tpath\t/logs", "read\t1\tpath\t", "read\t2\tpath\t/bin",
        "read\t7\tpath\t",              "module-core\tset",     "core-loaded\tyes",
        "unloaded",                     "core-loaded\tno",
    };
    EXPECT_EQ(expected, strings(lines.begin() + 2, lines.end()));
}

TEST(CoreClientOwnCore, AFailedLoadLeavesNothingLoadedAndIsTriedAgain)
{
    test_support::temp_dir empty;
    struct case_ {
        const char* name;
        std::string bin;
        const char* type;
        const char* message;
        const char* pathname;
    };
    const case_ cases[] = {
        {"no library at /bin/qel-core", empty.str(), "std::runtime_error", "Can't load library", "/bin/qel-core"},
        {"no factory export", fixture_dir + "/no-export", "dyn::LoaderException",
         "Class `CoreLibrary` not found in /bin/qel-core", "(none)"},
        {"a factory that makes nothing", fixture_dir + "/null-factory", "std::runtime_error", "Invalid core pointer",
         "(none)"},
        {"a library object without a registry", fixture_dir + "/null-instance", "std::runtime_error",
         "Invalid core pointer", "(none)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RUN_CHILD_OR_SKIP(lines, {"mount", c.bin, "read", "4", "core-loaded", "read", "4", "module-core", "unload"});
        ASSERT_EQ(5u, lines.size()) << testing::PrintToString(lines);
        // The same error twice: the second request loaded afresh, not from a cache.
        expect_load_error(lines[0], c.type, c.message, c.pathname);
        EXPECT_EQ("core-loaded\tno", lines[1]);
        expect_load_error(lines[2], c.type, c.message, c.pathname);
        EXPECT_EQ("module-core\tnull", lines[3]);
    }
}
