// Many threads on two registries of one loaded qel-core at once: requests, path reads and
// path appends. Every read must be a value that some sequence of the appends produced.
#include <algorithm>
#include <array>
#include <atomic>
#include <list>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/core_registry/registry_support.hpp"

using namespace registry_test;

namespace {

constexpr int requesters_per_registry = 2;
constexpr int readers = 2;
constexpr int writers = 2;
constexpr int requests_per_thread = 10000;
constexpr int reads_per_thread = 10000;
constexpr int appends_per_writer = 300;  // keeps the root well below the longest file name

// Appending "/." keeps every root that a reader can see a path to the same directory, so
// first loads keep working while the root grows.
const std::string step = "/.";
const char* const suffix_of_key[] = {"", "", "/bin", "/filters", "/bin/services", "/bin/storages", "/logs"};

// How many steps stand between base and the key's suffix; -1 for a text no append makes.
int steps_in(const std::string& text, const std::string& base, std::uint32_t key)
{
    const std::string suffix = suffix_of_key[key];
    if (text.size() < base.size() + suffix.size() || text.compare(0, base.size(), base) != 0 ||
        text.compare(text.size() - suffix.size(), suffix.size(), suffix) != 0)
        return -1;
    const std::string middle = text.substr(base.size(), text.size() - base.size() - suffix.size());
    if (middle.size() % step.size() != 0)
        return -1;
    for (std::size_t at = 0; at < middle.size(); at += step.size())
        if (middle.compare(at, step.size(), step) != 0)
            return -1;
    return static_cast<int>(middle.size() / step.size());
}

// The first fault a thread saw; threads report after they joined.
struct fault {
    std::string text;
    void note(const std::string& what)
    {
        if (text.empty())
            text = what;
    }
};

long count(const fixture::event_log& log, const std::string& event)
{
    return std::count(log.begin(), log.end(), event);
}

}  // namespace

TEST(StressCoreRegistry, RequestsReadsAndAppendsOnTwoRegistriesAtOnce)
{
    loaded_core core;
    standin_root root;
    root.install_all_good();
    fixture::event_log log;
    std::list<watcher> watchers;
    for (int id = 1; id <= 4; ++id)
        watchers.emplace_back(root.library_file(library_of_id[id]), log);
    std::array<registry, 2> registries{registry(core), registry(core)};
    const std::string base = root.str();
    for (auto& cores : registries)
        root.set_as_root(cores.core);

    std::atomic<bool> go{false};
    std::array<std::array<std::atomic<void*>, 5>, 2> first_manager{};
    std::array<std::atomic<long>, 5> served{};
    std::list<fault> faults;
    std::vector<std::thread> threads;
    auto start = [&](auto body) {
        fault& mine = faults.emplace_back();
        threads.emplace_back([&go, body, &mine] {
            while (!go)
                std::this_thread::yield();
            body(mine);
        });
    };

    for (int r = 0; r < 2; ++r) {
        for (int t = 0; t < requesters_per_registry; ++t) {
            start([&, r, t](fault& mine) {
                struct ask {
                    std::uint32_t id;
                    std::int32_t code;
                };
                const ask asks[] = {{1, 0}, {2, 0}, {0, 2}, {3, 0}, {5, 1}, {4, 0}, {101, 2}};
                for (int i = 0; i < requests_per_thread; ++i) {
                    const ask& a = asks[(i + t * 3) % std::size(asks)];
                    const answer result = request(registries[r].core, a.id);
                    if (result.code != a.code) {
                        mine.note("id " + std::to_string(a.id) + " answered " + std::to_string(result.code));
                        continue;
                    }
                    if (a.code != 0)
                        continue;
                    ++served[a.id];
                    if (!result.out || std::string(library_of_id[a.id]) != manager_of(result)->LibraryName()) {
                        mine.note("wrong manager for id " + std::to_string(a.id));
                        continue;
                    }
                    void* expected = nullptr;
                    if (!first_manager[r][a.id].compare_exchange_strong(expected, result.out) && expected != result.out)
                        mine.note("a second manager for id " + std::to_string(a.id));
                }
            });
        }
    }
    for (int t = 0; t < readers; ++t) {
        start([&, t](fault& mine) {
            int last_steps[2][7] = {};
            for (int i = 0; i < reads_per_thread; ++i) {
                const int r = (i + t) % 2;
                const auto key = static_cast<std::uint32_t>(1 + i % 6);
                const std::string text = read_path(registries[r].core, key);
                const int steps = steps_in(text, base, key);
                if (steps < last_steps[r][key])  // also catches -1, a torn or foreign text
                    mine.note("key " + std::to_string(key) + " read as " + text);
                last_steps[r][key] = std::max(steps, last_steps[r][key]);
            }
        });
    }
    for (int t = 0; t < writers; ++t) {
        start([&](fault& mine) {
            for (int i = 0; i < appends_per_writer; ++i)
                if (!registries[i % 2]->SetPath(1, step.data(), static_cast<std::uint32_t>(step.size())))
                    mine.note("SetPath failed");
        });
    }

    go = true;
    for (auto& thread : threads)
        thread.join();
    for (const auto& f : faults)
        EXPECT_EQ("", f.text);

    std::string grown = base;
    for (int i = 0; i < writers * appends_per_writer / 2; ++i)
        grown += step;
    for (auto& cores : registries)
        EXPECT_EQ(grown, read_path(cores.core, 1));
    for (std::uint32_t id = 1; id <= 4; ++id) {
        const std::string name = library_of_id[id];
        SCOPED_TRACE(name);
        EXPECT_EQ(2, count(log, name + " SetCore"));  // one first load per registry
        EXPECT_EQ(served[id], count(log, name + " GetInstance"));
        EXPECT_NE(first_manager[0][id].load(), first_manager[1][id].load());
    }
}
