// Eight threads write numbered lines into two streams while another moves every stream
// to new files more than a thousand times: each line must land once, whole, and each
// thread's lines in their order. One stream stays referenced throughout; the other is
// asked for and released around every line, so it is purged and made again.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/log_manager/log_support.hpp"
#include "tests/log_manager/unit_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using namespace log_test;

constexpr int writers = 8;
constexpr int least_switches = 1000;
constexpr int least_lines = 200;    // per writer and stream
constexpr int lines_per_switch = 2;  // how far a writer may run ahead of the switches
const char* const stream_names[] = {"held", "churned"};

std::string line_of(int writer, long number)
{
    const std::string head = "writer " + std::to_string(writer) + " line " + std::to_string(number) + " ";
    return head + std::string(100 - head.size() - 1, static_cast<char>('a' + writer)) + "\n";
}

// Every line of a stream's files, in the order of their generations.
std::vector<std::string> stored_lines(const std::string& name, int generations, std::string& fault)
{
    std::vector<std::string> lines;
    for (int generation = 1; generation <= generations; ++generation) {
        const std::string text = read_file(generation_naming::file_of(name, generation));
        std::string::size_type start = 0;
        while (start < text.size()) {
            const auto end = text.find("\r\n", start);
            if (end == std::string::npos) {
                fault = "a torn line at the end of " + name + "-" + std::to_string(generation);
                return lines;
            }
            lines.push_back(text.substr(start, end - start) + "\n");
            start = end + 2;
        }
    }
    return lines;
}

// The writer and number of a stored line; false when it names none.
bool numbered(const std::string& line, int& w, long& n)
{
    std::istringstream fields(line);
    std::string writer_word, line_word;
    w = -1;
    n = -1;
    fields >> writer_word >> w >> line_word >> n;
    return w >= 0 && w < writers && n >= 0;
}

// Every stored line of a stream whole and in its writer's order; with `gaps`, lines may
// be missing (gone with a removed file). `next` ends one past each writer's last line.
::testing::AssertionResult whole_and_in_order(const std::string& name, int generations, bool gaps,
                                              std::vector<long>& next)
{
    std::string fault;
    const auto lines = stored_lines(name, generations, fault);
    if (!fault.empty())
        return ::testing::AssertionFailure() << fault;
    next.assign(writers, 0);
    for (const auto& line : lines) {
        int w;
        long n;
        if (!numbered(line, w, n))
            return ::testing::AssertionFailure() << "not a numbered line: " << line;
        if (gaps ? n < next[w] : n != next[w])
            return ::testing::AssertionFailure() << "writer " << w << " line " << n << " out of order, lost or twice";
        if (line != line_of(w, n))
            return ::testing::AssertionFailure() << "a line not whole: " << line;
        next[w] = n + 1;
    }
    return ::testing::AssertionSuccess();
}

// Generation-named files in a directory, from the first generation on.
struct generations_in {
    explicit generations_in(const std::string& directory)
    {
        generation_naming::directory() = directory;
        generation_naming::generation() = 1;
    }
};

// A manager on generation-named files in a fresh directory, with the stream "held" taken.
class StressLogManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        held = manager.GetLogStream("held");
        ASSERT_NE(nullptr, held);
    }

    test_support::temp_dir dir;
    generations_in naming{dir.str()};
    unit_manager manager;
    storage::IBasicStream<char>* held = nullptr;
};

}  // namespace

TEST_F(StressLogManager, EveryLineOnceWholeAndInOrderAcrossAThousandSwitches)
{
    std::atomic<bool> go{false};
    std::atomic<int> switches{0}, failures{0};
    std::atomic<long> lines_written{0};
    std::vector<long> written(writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            while (!go)
                std::this_thread::yield();
            long n = 0;
            for (; n < least_lines || switches < least_switches; ++n) {
                while (n > lines_per_switch * (switches + 1) && switches < least_switches)
                    std::this_thread::yield();
                const std::string line = line_of(w, n);
                const auto size = static_cast<std::int32_t>(line.size());
                if (held->Write(line.data(), size) != size)
                    ++failures;
                auto* churned = manager.GetLogStream("churned");
                if (!churned || churned->Write(line.data(), size) != size)
                    ++failures;
                if (churned)
                    churned->Release();
                ++lines_written;
            }
            written[w] = n;
        });
    }
    threads.emplace_back([&] {
        while (!go)
            std::this_thread::yield();
        // Each switch after some line was written since the one before.
        for (long seen = -1; switches < least_switches; ++switches) {
            while (lines_written == seen)
                std::this_thread::yield();
            seen = lines_written;
            ++generation_naming::generation();
            manager.update();
        }
    });
    go = true;
    for (auto& thread : threads)
        thread.join();
    held->Release();
    EXPECT_EQ(0, failures.load());

    for (const char* name : stream_names) {
        SCOPED_TRACE(name);
        std::vector<long> next;
        ASSERT_TRUE(whole_and_in_order(name, generation_naming::generation(), false, next));
        EXPECT_EQ(written, next);
    }
}

// Eight threads write into one held stream while another moves it to a new file every
// 100 ms and removes each new file at once, for two and a half seconds: the stream's
// looks at its path, once a second, race with the switches. Lines written into a removed
// file are gone with it; every other line is whole, stored once and in its writer's
// order, the looks bring removed files back, and the stream ends on the newest file.
TEST_F(StressLogManager, WritersGoOnWholeWhileTheirFilesAreRemovedAndSwitched)
{
    std::atomic<bool> stop{false};
    std::atomic<int> failures{0};
    std::vector<long> written(writers);
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        threads.emplace_back([&, w] {
            long n = 0;
            for (; !stop; ++n) {
                const std::string line = line_of(w, n);
                if (held->Write(line.data(), static_cast<std::int32_t>(line.size())) != static_cast<std::int32_t>(line.size()))
                    ++failures;
                std::this_thread::sleep_for(std::chrono::microseconds(200));  // megabytes, not gigabytes
            }
            written[w] = n;
        });
    }
    threads.emplace_back([&] {
        for (int step = 0; step < 25; ++step) {
            ++generation_naming::generation();
            manager.update();
            fs::remove(generation_naming::log_path("held"));
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        stop = true;
    });
    for (auto& thread : threads)
        thread.join();
    const int last = ++generation_naming::generation();
    manager.update();
    std::string last_lines;
    for (int w = 0; w < writers; ++w) {
        const std::string line = line_of(w, written[w]);
        EXPECT_EQ(100, held->Write(line.data(), 100));
        last_lines += line.substr(0, 99) + "\r\n";
    }
    EXPECT_EQ(last_lines, read_file(generation_naming::file_of("held", last)));
    held->Release();
    EXPECT_EQ(0, failures.load());

    int brought_back = 0;
    for (int generation = 2; generation < last; ++generation)
        brought_back += fs::exists(generation_naming::file_of("held", generation));
    EXPECT_LE(1, brought_back);

    std::vector<long> next;
    EXPECT_TRUE(whole_and_in_order("held", last, true, next));
}
