// Eight threads on one filter manager: loads, gets with calls through the wrapper,
// releases, listings and unloads of a few names at once, including a plug-in that calls
// back into the manager while it loads. Every answer must be one the call may give, and
// every plug-in must be gone once the manager is.
#include <algorithm>
#include <atomic>
#include <list>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/library_loaded.hpp"
#include "tests/filter/filter_support.hpp"

using namespace filter_test;

namespace {

constexpr int threads_count = 8;
constexpr int calls_per_thread = 1000;

// The first fault a thread saw; threads report after they joined.
struct fault {
    std::string text;
    void note(const std::string& what)
    {
        if (text.empty())
            text = what;
    }
};

bool one_of(std::int32_t code, std::initializer_list<std::int32_t> allowed)
{
    return std::find(allowed.begin(), allowed.end(), code) != allowed.end();
}

}  // namespace

TEST(StressFilterManager, EightThreadsLoadGetReleaseListAndUnload)
{
    filter_root root;
    const std::vector<std::string> names{"r0", "r1", "r2", "recorder", "caller"};
    for (const auto& name : names)
        root.install(name == "caller" ? "calls-back" : "recorder", name);
    const std::set<std::string> known(names.begin(), names.end());
    filter_host host(root);
    filter::IFilterManager& filters = host.manager();

    std::atomic<bool> go{false};
    std::atomic<int> loads{0}, unloads{0};
    std::list<fault> faults;
    std::vector<std::thread> threads;
    for (int t = 0; t < threads_count; ++t) {
        fault& mine = faults.emplace_back();
        threads.emplace_back([&, t, &mine = mine] {
            std::mt19937 random(t);
            std::vector<filter::IFilter*> held;
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < calls_per_thread; ++i) {
                const std::string& name = names[random() % names.size()];
                switch (random() % 8) {
                case 0:
                case 1: {
                    const std::int32_t code = filters.LoadFilter(name.c_str());
                    loads += code == 0;
                    if (!one_of(code, {0, 4}))
                        mine.note("LoadFilter " + name);
                    break;
                }
                case 2:
                case 3: {
                    // Called through the wrapper, then kept for a while or given back at once.
                    filter::IFilter* got = nullptr;
                    const std::int32_t code = filters.GetFilter(name.c_str(), &got);
                    if (!one_of(code, {0, 1}) || (code == 0 && got->Query(100u + i, 100) != i)) {
                        mine.note("GetFilter " + name);
                        break;
                    }
                    if (code == 0 && random() % 2)
                        held.push_back(got);
                    else if (code == 0)
                        got->Release();
                    break;
                }
                case 4:
                    for (filter::IFilter* got : held)
                        got->Release();
                    held.clear();
                    break;
                case 5:
                case 6: {
                    const std::int32_t code = filters.UnloadFilter(name.c_str(), 0);
                    unloads += code == 0;
                    if (!one_of(code, {0, 1, 5}))
                        mine.note("UnloadFilter " + name);
                    break;
                }
                default: {
                    const strings listed = listing(filters);
                    if (!std::is_sorted(listed.begin(), listed.end()) ||
                        std::adjacent_find(listed.begin(), listed.end()) != listed.end() ||
                        !std::all_of(listed.begin(), listed.end(), [&](const std::string& n) { return known.count(n); }))
                        mine.note("listing");
                }
                }
            }
            for (filter::IFilter* got : held)
                got->Release();
        });
    }
    go = true;
    for (auto& thread : threads)
        thread.join();
    for (const auto& f : faults)
        EXPECT_EQ("", f.text);
    // Plug-ins really came and went, not just answers 4 and 5.
    EXPECT_GT(loads.load(), threads_count);
    EXPECT_GT(unloads.load(), threads_count);

    // Every reference is back, so every filter unloads; one more stays for the manager's end.
    for (const auto& name : names)
        EXPECT_TRUE(one_of(filters.UnloadFilter(name.c_str(), 0), {0, 1})) << name;
    EXPECT_TRUE(listing(filters).empty());
    ASSERT_EQ(0, filters.LoadFilter("r0"));
    host.shut_down();
    for (const char* fixture : {"recorder", "calls-back"})
        EXPECT_FALSE(platform::is_library_loaded(fixture_file(fixture).c_str())) << fixture;
}
