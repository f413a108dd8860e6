// Eight threads on one service manager at once: loads, gets, releases, listings and unloads
// of a few services, some loads failing and writing lines.
#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "tests/srvc/srvc_support.hpp"

using namespace srvc_test;

TEST(StressServiceManager, EightThreadsLoadGetReleaseListAndUnload)
{
    constexpr int threads = 8;
    constexpr int rounds = 120;
    const strings names{"s0", "s1", "s2"};
    service_root root;
    for (const auto& name : names)
        root.install("recorder", name);
    root.install("refuses", "bad");
    host services(root);

    std::atomic<int> ready{0};
    std::atomic<int> failed_loads{0};
    std::atomic<int> faults{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            ++ready;
            while (ready < threads) {
            }
            for (int i = 0; i < rounds; ++i) {
                const std::string& name = names[static_cast<std::size_t>(t + i) % names.size()];
                srvc::IService* service =
                    i % 2 ? services->GetService(name.c_str()) : services->LoadService(name.c_str());
                if (service) {
                    if (service->Query(1, 2) != 102)
                        ++faults;
                    service->Release();
                }
                const strings listed = listed_names(services.services);
                if (!std::is_sorted(listed.begin(), listed.end()) || listed.size() > names.size())
                    ++faults;
                if (i % 8 == t % 8) {
                    if (services->LoadService(i % 16 < 8 ? "absent" : "bad"))
                        ++faults;
                    ++failed_loads;
                }
                services->UnloadService(name.c_str(), i % 3 == 0);
            }
        });
    for (auto& worker : workers)
        worker.join();
    EXPECT_EQ(0, faults);

    // Every reference was given back, so every service unloads now.
    for (const auto& name : names) {
        if (srvc::IService* service = services->GetService(name.c_str())) {
            EXPECT_EQ(1, service->Release());
            EXPECT_TRUE(services->UnloadService(name.c_str(), true)) << name;
        }
        EXPECT_FALSE(root.is_loaded(name)) << name;
    }
    EXPECT_TRUE(listed_names(services.services).empty());
    EXPECT_FALSE(root.is_loaded("bad"));

    // Whole lines only (log_texts checks each), two for each failed load, and otherwise
    // only the lines of unloads that met a service in use.
    int wrapper_lines = 0, load_lines = 0;
    for (const auto& text : log_texts(root)) {
        if (text == "Error loading or initializing module " + root.service_path("absent") ||
            text == "Error loading or initializing module " + root.service_path("bad"))
            ++wrapper_lines;
        else if (text == "Exception while loading absent at " + load_signature ||
                 text == "Exception while loading bad at " + load_signature)
            ++load_lines;
        else
            EXPECT_TRUE(text == "Can't unload s0: service is using" || text == "Can't unload s1: service is using" ||
                        text == "Can't unload s2: service is using")
                << text;
    }
    EXPECT_EQ(failed_loads, wrapper_lines);
    EXPECT_EQ(failed_loads, load_lines);
}
