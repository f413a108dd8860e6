// The log manager template with the real streams and locks, on files whose names change
// at every switch the test makes in place of the timer thread.
#include <memory>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "tests/log_manager/log_support.hpp"
#include "tests/log_manager/report_texts.hpp"
#include "tests/log_manager/unit_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace log_test;

class UnitManager : public ::testing::Test {
protected:
    UnitManager()
    {
        generation_naming::directory() = dir.str();
        generation_naming::generation() = 1;
        manager = std::make_unique<unit_manager>();
    }

    file_stream* get(const char* name) { return static_cast<file_stream*>(manager->GetLogStream(name)); }
    std::string file(const std::string& name, int generation) const
    {
        return generation_naming::file_of(name, generation);
    }
    // What a change of date does: the next names, then the switch.
    void next_date()
    {
        ++generation_naming::generation();
        manager->update();
    }
    std::set<std::string> files() const
    {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.insert(entry.path().filename().string());
        return names;
    }

    test_support::temp_dir dir;
    std::unique_ptr<unit_manager> manager;
};

}  // namespace

TEST_F(UnitManager, AStreamHandedOutAgainBeforeItsReleaseIsQueuedIsKept)
{
    file_stream* stream = get("Raced");
    ASSERT_NE(nullptr, stream);
    std::thread releaser;
    {
        // Held here, the manager lock keeps the last release's report waiting after the
        // count has fallen to 0, while this thread may still take the lock again.
        thread_policy::Lock hold(*manager);
        releaser = std::thread([stream] { stream->Release(); });
        while (stream->references() != 0)
            std::this_thread::yield();
        EXPECT_EQ(stream, get("Raced"));
        EXPECT_EQ(1, stream->references());
    }
    releaser.join();  // queued now, holding a reference

    file_stream* other = get("Other");  // purges the queue
    EXPECT_EQ(stream, get("Raced"));
    EXPECT_EQ(2, stream->references());
    EXPECT_EQ(5, stream->Write("kept\n", 5));
    EXPECT_EQ("kept\r\n", read_file(file("Raced", 1)));
    EXPECT_EQ(1, descriptors_on(file("Raced", 1)));
    stream->Release();
    stream->Release();
    other->Release();
}

TEST_F(UnitManager, TheSwitchMovesOpenStreamsAndDestroysReleasedOnes)
{
    file_stream* kept = get("Kept");
    file_stream* released = get("Released");
    auto* console = manager->GetLogStream("console");
    EXPECT_EQ(7, kept->Write("before\n", 7));
    EXPECT_EQ(5, released->Write("gone\n", 5));
    EXPECT_EQ(0, released->Release());

    next_date();
    EXPECT_EQ(0, descriptors_on(file("Released", 1)));  // destroyed, not moved
    EXPECT_EQ(0, descriptors_on(file("Kept", 1)));
    EXPECT_EQ(6, kept->Write("after\n", 6));
    EXPECT_EQ("before\r\n", read_file(file("Kept", 1)));
    EXPECT_EQ("after\r\n", read_file(file("Kept", 2)));
    EXPECT_EQ(console, manager->GetLogStream("console"));

    // A wake-up before the date has changed moves nothing.
    manager->update();
    EXPECT_EQ(5, kept->Write("same\n", 5));
    EXPECT_EQ("after\r\nsame\r\n", read_file(file("Kept", 2)));
    EXPECT_EQ(1, descriptors_on(file("Kept", 2)));
    EXPECT_EQ((std::set<std::string>{"Kept-1", "Kept-2", "Released-1"}), files());
    kept->Release();
}

TEST_F(UnitManager, AFailedSwitchKeepsWhatItMovedAndReports)
{
    file_stream* a = get("a");
    file_stream* b = get("b");
    fs::create_directory(file("b", 2));  // b's next file cannot be opened
    {
        captured errors(std::cerr);
        next_date();
        EXPECT_EQ(0u, errors.str().find(update_report)) << errors.str();
        EXPECT_NE(std::string::npos, errors.str().find("Stream or callback invalid")) << errors.str();
        EXPECT_EQ(1, occurrences(errors.str(), "[ at "));
    }
    EXPECT_EQ(2, a->Write("a\n", 2));
    EXPECT_EQ(2, b->Write("b\n", 2));
    EXPECT_EQ("a\r\n", read_file(file("a", 2)));
    EXPECT_EQ("b\r\n", read_file(file("b", 1)));

    next_date();
    EXPECT_EQ(2, a->Write("A\n", 2));
    EXPECT_EQ(2, b->Write("B\n", 2));
    EXPECT_EQ("A\r\n", read_file(file("a", 3)));
    EXPECT_EQ("B\r\n", read_file(file("b", 3)));
    a->Release();
    b->Release();
}

TEST_F(UnitManager, AFailedFileWritesAgainAfterTheNextSwitch)
{
    fs::create_symlink("/dev/full", file("Full", 1));
    file_stream* stream = get("Full");
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(-1, stream->Write("lost\n", 5));
    EXPECT_EQ(-1, stream->Write("lost\n", 5));
    next_date();
    EXPECT_EQ(5, stream->Write("back\n", 5));
    EXPECT_EQ("back\r\n", read_file(file("Full", 2)));
    stream->Release();
}
