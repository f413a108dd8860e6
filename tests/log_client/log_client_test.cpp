// The log client through a fixture library that compiles it in, on a core and a log
// manager of the test's own.
#include <regex>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <gtest/gtest.h>

#include "tests/log_client/log_fakes.hpp"
#include "tests/log_client/log_writer_fixture.hpp"

using namespace log_test;

namespace {

// A core that serves the log manager, and the log manager with its stream.
struct served_core {
    served_core() { core.serve(&log_manager); }
    log_core core;
    fake_log_manager log_manager;
};

std::string now_text()
{
    return boost::posix_time::to_simple_string(boost::posix_time::second_clock::local_time());
}

}  // namespace

TEST(LogClient, WritesTheLocalTimeTheClientNameTheTextAndALineFeed)
{
    served_core served;
    log_writer_fixture library(&served.core);
    const auto before = boost::posix_time::second_clock::local_time();
    ASSERT_FALSE(library.write("Error loading or initializing module /x").raised);
    const auto after = boost::posix_time::second_clock::local_time();

    const strings written = served.log_manager.stream.written();
    ASSERT_EQ(1u, written.size());
    const std::regex form("(\\d{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{2} \\d{2}:\\d{2}:\\d{2}) "
                          "\\[ServiceManager\\] Error loading or initializing module /x\n");
    std::smatch match;
    ASSERT_TRUE(std::regex_match(written[0], match, form)) << written[0];
    strings seconds;
    for (auto at = before; at <= after; at += boost::posix_time::seconds(1))
        seconds.push_back(boost::posix_time::to_simple_string(at));
    EXPECT_NE(seconds.end(), std::find(seconds.begin(), seconds.end(), match[1].str()))
        << match[1] << " is not between " << seconds.front() << " and " << seconds.back();
    // The stream of the client's own name, asked for once, with its reference adopted.
    EXPECT_EQ(strings{"ServiceManager"}, served.log_manager.requests());
    EXPECT_EQ((std::vector<std::uint32_t>{4}), served.core.requests());
    EXPECT_EQ(0, served.log_manager.stream.add_refs);
}

TEST(LogClient, OneStreamObjectGivesOneLineOrNone)
{
    struct case_ {
        const char* name;
        std::vector<const char*> pieces;
        const char* text;  // null: no line
    };
    const case_ cases[] = {
        {"nothing inserted", {}, nullptr},
        {"only empty texts inserted", {"", ""}, nullptr},
        {"one piece", {"Can't unload b: service is using"}, "Can't unload b: service is using"},
        {"pieces make one line", {"Exception while loading ", "x", " at ", "sig"}, "Exception while loading x at sig"},
        {"line feeds in the text stay, with one header", {"two\nlines\n"}, "two\nlines\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        served_core served;
        log_writer_fixture library(&served.core);
        const std::string date = now_text().substr(0, 11);
        ASSERT_FALSE(library.write(c.pieces).raised);
        const strings written = served.log_manager.stream.written();
        if (!c.text) {
            EXPECT_TRUE(written.empty()) << testing::PrintToString(written);
            continue;
        }
        ASSERT_EQ(1u, written.size());
        EXPECT_EQ(std::string(" [ServiceManager] ") + c.text + "\n", written[0].substr(20)) << written[0];
        EXPECT_EQ(date, written[0].substr(0, 11)) << written[0];
    }
}

TEST(LogClient, WithoutAStreamTheLineIsLostAndTheNextLineAsksAgain)
{
    served_core served;
    served.log_manager.nulls = 2;
    log_writer_fixture library(&served.core);
    for (const char* text : {"lost", "lost too", "kept", "kept too"})
        EXPECT_FALSE(library.write(text).raised) << text;

    const strings written = served.log_manager.stream.written();
    ASSERT_EQ(2u, written.size());
    EXPECT_NE(std::string::npos, written[0].find("] kept\n"));
    EXPECT_NE(std::string::npos, written[1].find("] kept too\n"));
    // Asked until a stream came, then never again; one log client all along.
    EXPECT_EQ(3u, served.log_manager.requests().size());
    EXPECT_EQ(1u, served.core.requests().size());
}

TEST(LogClient, AFailedCreationRaisesInvalidInterfacePointerAndTheNextLineTriesAgain)
{
    fake_log_manager log_manager;
    struct case_ {
        const char* name;
        std::int32_t code;
        void* manager;
    };
    const case_ cases[] = {
        {"no log manager library", 3, nullptr},
        {"a library that made no manager", 0, nullptr},
        {"a failure raised in the core", 1, nullptr},
        {"a result other than 0 with a pointer", 4, static_cast<core::IInterface*>(&log_manager)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log_core core;
        core.code = c.code;
        core.manager = c.manager;
        log_writer_fixture library(&core);
        for (int attempt = 0; attempt < 2; ++attempt) {
            const fixture::write_answer answer = library.write("lost");
            ASSERT_TRUE(answer.raised);
            EXPECT_EQ("std::runtime_error", answer.error_type);
            EXPECT_EQ("Invalid interface pointer", answer.text);
            EXPECT_TRUE(answer.has_retcode);
            EXPECT_EQ(c.code, answer.retcode);
            EXPECT_NE(std::string::npos, answer.throw_function.find("core::manager::get_interface()"))
                << answer.throw_function;
            EXPECT_NE(std::string::npos, answer.throw_function.find("logger::ILogManager")) << answer.throw_function;
            EXPECT_EQ("core/manager.hpp", answer.throw_file);
        }
        EXPECT_EQ((std::vector<std::uint32_t>{4, 4}), core.requests());

        // The failures left no client behind: once the core serves, the line is written.
        core.serve(&log_manager);
        EXPECT_FALSE(library.write("kept").raised);
        EXPECT_EQ(3u, core.requests().size());
    }
    EXPECT_EQ(static_cast<std::size_t>(std::size(cases)), log_manager.stream.written().size());
}

TEST(LogClient, IsOneClientThatGivesItsStreamBackAtUnload)
{
    served_core served;
    log_writer_fixture library(&served.core);
    fixture::write_answer first, second;
    library->GetClient(&first);
    library->GetClient(&second);
    ASSERT_FALSE(first.raised);
    EXPECT_NE(nullptr, first.client);
    EXPECT_EQ(first.client, second.client);
    // No stream is asked for before the first line.
    EXPECT_TRUE(served.log_manager.requests().empty());

    EXPECT_EQ(first.client, library.write("a line").client);
    EXPECT_EQ(0, served.log_manager.stream.releases);
    library.unload();
    EXPECT_EQ(1, served.log_manager.stream.releases);
    EXPECT_EQ(0, served.log_manager.stream.add_refs);
}

// The first lines of several threads at once: one log client, one stream request, every
// line whole.
TEST(StressLogClient, FirstLinesOfManyThreadsMakeOneClientAndAskForOneStream)
{
    constexpr int threads = 8;
    constexpr int lines_per_thread = 50;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        served_core served;
        served.core.delay = std::chrono::milliseconds(5);
        served.log_manager.delay = std::chrono::milliseconds(5);
        log_writer_fixture library(&served.core);

        std::atomic<int> ready{0};
        std::atomic<int> raised{0};
        std::vector<std::thread> writers;
        for (int t = 0; t < threads; ++t)
            writers.emplace_back([&, t] {
                ++ready;
                while (ready < threads) {
                }
                for (int i = 0; i < lines_per_thread; ++i) {
                    const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
                    if (library.write(text.c_str()).raised)
                        ++raised;
                }
            });
        for (auto& writer : writers)
            writer.join();

        EXPECT_EQ(0, raised);
        EXPECT_EQ(1u, served.core.requests().size());
        EXPECT_EQ(1u, served.log_manager.requests().size());
        const strings written = served.log_manager.stream.written();
        ASSERT_EQ(static_cast<std::size_t>(threads * lines_per_thread), written.size());
        const std::regex form(".{20} \\[ServiceManager\\] thread [0-9] line [0-9]+\n");
        for (const auto& line : written)
            EXPECT_TRUE(std::regex_match(line, form)) << line;
    }
}
