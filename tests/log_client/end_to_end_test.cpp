// The log client with the real qel-core and qel-logger of a temporary root: the first line
// makes the core load the log manager, and the line lands in the dated file.
#include <gtest/gtest.h>

#include "tests/log_client/log_lines.hpp"
#include "tests/log_client/log_writer_fixture.hpp"

using namespace log_test;

TEST(LogClientEndToEnd, TheFirstLineLoadsTheLogManagerAndLandsInTheDatedFile)
{
    log_root root;
    rooted_core host(root);
    log_writer_fixture library(host.core);
    EXPECT_FALSE(root.is_file_loaded("bin/qel-logger.so"));

    ASSERT_FALSE(library.write({"first ", "line"}).raised);
    EXPECT_TRUE(root.is_file_loaded("bin/qel-logger.so"));
    ASSERT_FALSE(library.write("second line").raised);
    EXPECT_EQ((strings{"first line", "second line"}), log_texts(root));

    // The log client gives its stream back at unload; the log manager goes with the core.
    library.unload();
    host.shut_down();
    EXPECT_FALSE(root.is_file_loaded("bin/qel-logger.so"));
    EXPECT_EQ((strings{"first line", "second line"}), log_texts(root));
}

TEST(LogClientEndToEnd, WithoutTheLogManagerTheLineIsLostAndTheNextLineTriesAgain)
{
    log_root root(false);
    rooted_core host(root);
    log_writer_fixture library(host.core);

    const fixture::write_answer lost = library.write("lost");
    EXPECT_TRUE(lost.raised);
    EXPECT_EQ("Invalid interface pointer", lost.text);
    EXPECT_EQ(3, lost.retcode);  // the core found no library file
    EXPECT_TRUE(std::filesystem::is_empty(root / "logs"));

    root.install_library("qel-logger");
    EXPECT_FALSE(library.write("kept").raised);
    EXPECT_EQ(strings{"kept"}, log_texts(root));
}
