#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using strings = std::vector<std::string>;
using test_support::run_command;

const std::string root = QEL_ROOT_DIR;

bool has_line(const strings& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A listing line of a directory, whatever size the storage manager gives directories.
bool has_directory_line(const strings& lines, const std::string& name)
{
    const std::regex line("  directory +[0-9]+  " + name);
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& text) { return std::regex_match(text, line); });
}

bool storage_is_built()
{
    return std::filesystem::exists(root + "/bin/qel-storage.so");
}

}  // namespace

TEST(DemoHost, ShowsTheRunnableRoot)
{
    for (const strings& argv : {strings{QEL_DEMO_HOST}, strings{QEL_DEMO_HOST, root}}) {
        SCOPED_TRACE(argv.size() == 1 ? "default root" : "root given");
        const auto result = run_command(argv);
        ASSERT_EQ(0, result.exit_code) << result.err;
        EXPECT_EQ("", result.err);
        const strings lines = result.out_lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ("root: " + root, lines.front());
        const strings paths{"path 1: " + root,
                            "path 2: " + root + "/bin",
                            "path 3: " + root + "/filters",
                            "path 4: " + root + "/bin/services",
                            "path 5: " + root + "/bin/storages",
                            "path 6: " + root + "/logs"};
        ASSERT_GE(lines.size(), 1 + paths.size());
        EXPECT_EQ(paths, strings(lines.begin() + 1, lines.begin() + 1 + paths.size()));
        for (const char* name : {"filter", "service", "storage", "log"}) {
            const std::string prefix = "(" + std::string(name) + " manager): code ";
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
                return line.find(prefix) != std::string::npos;
            })) << name;
        }
        if (storage_is_built()) {
            EXPECT_TRUE(has_line(lines, "class 3 (storage manager): code 0, got the manager"));
            EXPECT_TRUE(has_directory_line(lines, "bin"));
            EXPECT_TRUE(has_directory_line(lines, "logs"));
        }
        EXPECT_EQ("shut down", lines.back());
    }
}

TEST(DemoHost, ReportsMissingManagersAsNotInstalled)
{
    // A root with qel-core and nothing else: every manager library is missing.
    test_support::temp_dir bare;
    std::filesystem::create_directory(bare / "bin");
    std::filesystem::copy_file(root + "/bin/qel-core.so", bare / "bin/qel-core.so");

    const auto result = run_command({QEL_DEMO_HOST, bare.str()});
    ASSERT_EQ(0, result.exit_code) << result.err;
    const strings lines = result.out_lines();
    EXPECT_TRUE(has_line(lines, "path 4: " + bare.str() + "/bin/services"));
    EXPECT_TRUE(has_line(lines, "class 1 (filter manager): code 3, not installed"));
    EXPECT_TRUE(has_line(lines, "class 2 (service manager): code 3, not installed"));
    EXPECT_TRUE(has_line(lines, "class 3 (storage manager): code 3, not installed"));
    EXPECT_TRUE(has_line(lines, "class 4 (log manager): code 3, not installed"));
    EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
        return line.rfind("root listing", 0) == 0;
    }));
    EXPECT_EQ("shut down", lines.back());
}

TEST(DemoHost, ListsTypesAndSizesThroughTheStorageManager)
{
    if (!storage_is_built())
        GTEST_SKIP() << "qel-storage is not built";
    test_support::temp_dir tree;
    std::filesystem::create_directories(tree / "bin/services");
    for (const char* library : {"qel-core.so", "qel-storage.so"})
        std::filesystem::copy_file(root + "/bin/" + library, tree / ("bin/" + std::string(library)));
    std::ofstream(tree / "notes.txt") << "12345";

    const auto result = run_command({QEL_DEMO_HOST, tree.str()});
    ASSERT_EQ(0, result.exit_code) << result.err;
    const strings lines = result.out_lines();
    EXPECT_TRUE(has_line(lines, "class 3 (storage manager): code 0, got the manager"));
    EXPECT_TRUE(has_line(lines, "root listing: 2 entries"));
    EXPECT_TRUE(has_directory_line(lines, "bin"));
    EXPECT_TRUE(has_line(lines, "  file                5  notes.txt"));
}

TEST(DemoHost, BadInputGetsOneLineAndAFailureExit)
{
    test_support::temp_dir dir;
    std::filesystem::create_directories(dir / "empty");
    std::filesystem::create_directories(dir / "garbage/bin");
    std::ofstream(dir / "garbage/bin/qel-core.so") << "not a library";
    std::filesystem::create_directories(dir / "foreign/bin");
    std::filesystem::copy_file(QEL_NO_EXPORT_LIBRARY, dir / "foreign/bin/qel-core.so");
    std::ofstream(dir / "file") << "x";

    struct case_ {
        const char* name;
        strings arguments;
        int exit_code;
        std::string message;
    };
    const case_ cases[] = {
        {"too many arguments", {"a", "b"}, 2, "usage: demo_host [root directory]"},
        {"a missing root", {dir / "missing"}, 1, "demo_host: root directory '" + dir / "missing" + "' does not exist"},
        {"an empty root text", {""}, 1, "demo_host: root directory '' does not exist"},
        {"a root that is a file", {dir / "file"}, 1, "demo_host: root '" + dir / "file" + "' is not a directory"},
        {"a root without bin/qel-core", {dir / "empty"}, 1,
         "demo_host: cannot load qel-core from " + dir / "empty/bin/qel-core" + " or " + dir / "empty/bin/qel-core.so"},
        {"a qel-core that is no library", {dir / "garbage"}, 1,
         "demo_host: cannot load qel-core from " + dir / "garbage/bin/qel-core" + " or " +
             dir / "garbage/bin/qel-core.so"},
        {"a library without the core's factory", {dir / "foreign"}, 1,
         "demo_host: " + dir / "foreign/bin/qel-core" + " is not a qel-core library: Class `CoreLibrary` not found in " +
             dir / "foreign/bin/qel-core"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        strings argv{QEL_DEMO_HOST};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        const auto result = run_command(argv);
        EXPECT_EQ(c.exit_code, result.exit_code);
        EXPECT_EQ(c.message + "\n", result.err);
        EXPECT_EQ("", result.out);
    }
}
