// The file log stream on its own: counts, the release callback, failures.
#include <stdexcept>
#include <vector>

#include <boost/exception/get_error_info.hpp>
#include <gtest/gtest.h>

#include "tests/log_manager/log_support.hpp"
#include "tests/log_manager/unit_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace log_test;

// Keeps a pointer to the vector, so copies of this callback still append to the one list the test
// reads; that vector has to outlive the stream.
struct recorder {
    std::vector<file_stream*>* calls;
    void operator()(file_stream* stream) const { calls->push_back(stream); }
};

}  // namespace

TEST(FileStream, CountsItsReferencesAndReportsOnlyTheLastRelease)
{
    test_support::temp_dir dir;
    std::vector<file_stream*> calls;
    // The callback only records the pointer, so a count of 0 destroys nothing here and the later
    // steps still have a live stream.
    file_stream stream(dir / "counted", recorder{&calls});

    struct case_ {
        const char* step;
        bool add;
        std::int32_t result;
        std::size_t calls;
    };
    // The rows share one stream, so each starts from the count the row above left: 0, 1, 2, 1, 0,
    // -1, -2, -1. The last column is the running total of callbacks; it rises only on the step
    // from 1 to 0, not when the count goes below 0.
    const case_ steps[] = {
        {"AddRef", true, 1, 0},   {"AddRef", true, 2, 0},   {"Release", false, 1, 0}, {"Release", false, 0, 1},
        {"Release", false, -1, 1}, {"Release", false, -2, 1}, {"AddRef", true, -1, 1},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(std::string(s.step) + " to " + std::to_string(s.result));
        EXPECT_EQ(s.result, s.add ? stream.AddRef() : stream.Release());
        EXPECT_EQ(s.calls, calls.size());
    }
    EXPECT_EQ(&stream, calls.front());
}

TEST(FileStream, RefusesAFileItCannotOpenOrAnEmptyCallback)
{
    test_support::temp_dir dir;
    fs::create_directory(dir / "a directory");
    // This path can be opened, so in the third case only the empty callback can cause the refusal.
    write_file(dir / "kept", "kept\n");
    struct case_ {
        const char* name;
        std::string path;
        bool callback;
    };
    const case_ cases[] = {
        {"a missing directory", dir / "missing/file", true},
        {"a directory", dir / "a directory", true},
        {"an empty callback", dir / "kept", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<file_stream*> calls;
        try {
            if (c.callback)
                file_stream stream(c.path, recorder{&calls});
            else
                file_stream stream(c.path, file_stream::callback());
            // Reached only when the constructor returns normally, since a throw jumps past it to
            // the handler.
            ADD_FAILURE() << "no error raised";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ("Stream or callback invalid", error.what());
            const char* const* file = boost::get_error_info<boost::throw_file>(error);
            const char* const* function = boost::get_error_info<boost::throw_function>(error);
            // get_error_info gives a null pointer when the exception carries no such detail, so
            // the test stops here before either is dereferenced.
            ASSERT_TRUE(file && function);
            EXPECT_STREQ("modules/logger/src/detail/stream.hpp", *file);
            EXPECT_NE(std::string::npos, std::string(*function).find("stream_imp<ThreadPolicy>::stream_imp(")) << *function;
        }
    }
    EXPECT_EQ("kept\n", read_file(dir / "kept"));  // opened for appending, never truncated
}

TEST(FileStream, ReadsSeeksAndTellsNothing)
{
    test_support::temp_dir dir;
    std::vector<file_stream*> calls;
    file_stream stream(dir / "quiet", recorder{&calls});
    // Filled beforehand so that the comparison after Read shows that no byte was overwritten,
    // which the returned 0 alone would not prove.
    char buffer[3] = {'a', 'b', 'c'};
    EXPECT_EQ(0, stream.Read(buffer, 3));
    EXPECT_EQ("abc", std::string(buffer, 3));
    EXPECT_EQ(0, stream.Seek(5, 1, 3));
    EXPECT_EQ(0, stream.Tell(1));
    EXPECT_EQ(0, stream.Tell(2));
}
