// Eight threads write numbered lines into two streams while another moves every stream
// to new files more than a thousand times: each line must land once, whole, and each
// thread's lines in their order. One stream stays referenced throughout; the other is
// asked for and released around every line, so it is purged and made again.
#include <algorithm>
#include <atomic>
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

}  // namespace

TEST(StressLogManager, EveryLineOnceWholeAndInOrderAcrossAThousandSwitches)
{
    test_support::temp_dir dir;
    generation_naming::directory() = dir.str();
    generation_naming::generation() = 1;
    unit_manager manager;
    auto* held = manager.GetLogStream("held");
    ASSERT_NE(nullptr, held);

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
        std::string fault;
        const auto lines = stored_lines(name, generation_naming::generation(), fault);
        EXPECT_EQ("", fault);
        std::vector<long> next(writers, 0);
        for (const auto& line : lines) {
            std::istringstream fields(line);
            std::string writer_word, line_word;
            int w = -1;
            long n = -1;
            fields >> writer_word >> w >> line_word >> n;
            ASSERT_TRUE(w >= 0 && w < writers && n >= 0) << line;
            ASSERT_EQ(next[w], n) << "writer " << w << " out of order or lost";
            ASSERT_EQ(line_of(w, n), line) << "a line not whole";
            ++next[w];
        }
        EXPECT_EQ(written, next);
    }
}
