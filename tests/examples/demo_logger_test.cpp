// The demo host's log block: a line written into the stream "Demo" and shown as stored.
#include <algorithm>
#include <ctime>
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/examples/demo_support.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using demo_test::strings;

const std::string root = QEL_ROOT_DIR;

std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
    return text;
}

// A root with qel-core and qel-logger in bin/, and logs/ when asked for.
void lay_out(const test_support::temp_dir& dir, bool logs)
{
    std::filesystem::create_directories(dir / "bin");
    for (const char* library : {"qel-core.so", "qel-logger.so"})
        std::filesystem::copy_file(root + "/bin/" + library, dir / ("bin/" + std::string(library)));
    if (logs)
        std::filesystem::create_directory(dir / "logs");
}

}  // namespace

TEST(DemoLogger, WritesALineAndShowsItAsTheLogFileStoresIt)
{
    test_support::temp_dir dir;
    lay_out(dir, true);
    const std::string file = dir / ("logs/Demo-" + today());
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const auto result = test_support::run_command({QEL_DEMO_HOST, dir.str()});
        ASSERT_EQ(0, result.exit_code) << result.err;
        EXPECT_EQ("", result.err);
        const strings lines = result.out_lines();
        EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "class 4 (log manager): code 0, got the manager"));
        const strings expected{"log stream Demo: Write gives 25", "log file: " + file,
                               "log line stored: \"Hello from the demo host\\r\\n\""};
        EXPECT_EQ(expected, demo_test::lines_starting(lines, "log "));
        EXPECT_EQ("shut down", lines.back());
    }
    EXPECT_EQ("Hello from the demo host\r\nHello from the demo host\r\n", test_support::read_file(file));
}

TEST(DemoLogger, WithoutALogsDirectoryTheStreamIsMissingAndReported)
{
    test_support::temp_dir dir;
    lay_out(dir, false);
    const auto result = test_support::run_command({QEL_DEMO_HOST, dir.str()});
    ASSERT_EQ(0, result.exit_code) << result.err;
    EXPECT_EQ(strings{"log stream Demo: GetLogStream gives null"}, demo_test::lines_starting(result.out_lines(), "log "));
    EXPECT_EQ(0u, result.err.find("[ at ")) << result.err;
    EXPECT_NE(std::string::npos, result.err.find("Stream or callback invalid")) << result.err;
}
