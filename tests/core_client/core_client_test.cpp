/*
 * Drives a core client from outside, through a fixture library that a test loads, hands a core
 * with SetCore and then asks for paths. The first successful read makes the client, which takes
 * the core handed in by then and otherwise tries to load one from /bin; unloading the library
 * destroys it. fake_core records the exact calls made on a core, while host_registry brings up the
 * real one, so the tests can check both the call protocol and the real paths.
 */
#include <atomic>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/library_interface.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/core_client/fake_core.hpp"
#include "tests/core_client/path_reader_fixture.hpp"
#include "tests/support/hosted_core.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using test_support::fake_core;
using test_support::path_reader_fixture;
using strings = std::vector<std::string>;

const std::string built_core = test_support::built_library("qel-core");

// A registry from the build's qel-core, brought up as a host does.
struct host_registry : test_support::hosted_core {
    using hosted_core::hosted_core;
    std::string path(std::uint32_t key) { return test_support::read_path(core, key); }
};

// A key the core does not hold also passes as found, with the empty text. Only a request that
// ended in an error has found false, and its type and message are then printed.
void expect_path(const fixture::path_answer& answer, const std::string& expected)
{
    EXPECT_TRUE(answer.found) << answer.error_type << ": " << answer.text;
    EXPECT_EQ(expected, answer.text);
}

// Looks for both spellings, because the client reports its library without the suffix while the
// loaded file ends in .so.
bool system_core_exists()
{
    return std::filesystem::exists("/bin/qel-core") || std::filesystem::exists("/bin/qel-core.so");
}

}  // namespace

TEST(CoreClient, TakesTheHandedCoreAndTouchesNothingElse)
{
    fake_core core;
    // 17 characters, so the second GetPath call has to offer 18 bytes, the closing zero included.
    core.paths[4] = "/srv/bin/services";
    path_reader_fixture library;
    ASSERT_TRUE(library.library().SetCore(&core));

    expect_path(library.read(4), "/srv/bin/services");
    EXPECT_EQ(&core, library.reader().ModuleCore());
    // Only the two GetPath calls: no SetPath on a core it was handed, no GetInterface.
    EXPECT_EQ((strings{"GetPath 4 null 0", "GetPath 4 buffer 18"}), core.calls);
    EXPECT_FALSE(platform::is_library_loaded("/bin/qel-core.so"));
    EXPECT_FALSE(platform::is_library_loaded((built_core + ".so").c_str()));
}

TEST(CoreClient, ReadsPathsByTheTwoCallProtocol)
{
    struct case_ {
        const char* name;
        std::map<std::uint32_t, std::string> paths;
        std::uint32_t key;
        // How many answers of the fake core are each followed by "/bc" being added to the path.
        int growths;
        const char* expected;
        strings calls;
    };
    // An answer of 0 means no such key and ends the exchange, while the empty text answers 1 and
    // is still fetched. In the last case "/a" answers 3 and then grows; the 3-byte buffer is too
    // small for "/a/bc", which answers 6 and grows again; 6 bytes are too few for "/a/bc/bc",
    // which answers 9, and the 9-byte buffer succeeds.
    const case_ cases[] = {
        {"a key's path", {{6, "/r/logs"}}, 6, 0, "/r/logs", {"GetPath 6 null 0", "GetPath 6 buffer 8"}},
        {"a key the core does not hold", {{6, "/r/logs"}}, 7, 0, "", {"GetPath 7 null 0"}},
        {"a key whose path is the empty text", {{1, ""}}, 1, 0, "", {"GetPath 1 null 0", "GetPath 1 buffer 1"}},
        {"a path with a zero byte ends there", {{3, std::string("/f\0x", 4)}}, 3, 0, "/f",
         {"GetPath 3 null 0", "GetPath 3 buffer 3"}},
        {"a path that grew between the calls is asked again", {{4, "/a"}}, 4, 1, "/a/bc",
         {"GetPath 4 null 0", "GetPath 4 buffer 3", "GetPath 4 buffer 6"}},
        {"a path that grew twice is asked twice more", {{4, "/a"}}, 4, 2, "/a/bc/bc",
         {"GetPath 4 null 0", "GetPath 4 buffer 3", "GetPath 4 buffer 6", "GetPath 4 buffer 9"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fake_core core;
        core.paths = c.paths;
        core.growths = c.growths;
        core.growth = "/bc";
        path_reader_fixture library;
        library.library().SetCore(&core);
        expect_path(library.read(c.key), c.expected);
        EXPECT_EQ(c.calls, core.calls);
    }
}

TEST(CoreClient, ReadsTheKeysOfAHostsRegistry)
{
    host_registry host("/qel/root");
    path_reader_fixture library;
    library.library().SetCore(host.core);

    // Keys 1 to 6 derive from the root given to the host; 0, 7 and 101 have no path and read as
    // empty without an error.
    const std::pair<std::uint32_t, const char*> keys[] = {
        {1, "/qel/root"}, {2, "/qel/root/bin"}, {3, "/qel/root/filters"}, {4, "/qel/root/bin/services"},
        {5, "/qel/root/bin/storages"}, {6, "/qel/root/logs"}, {0, ""}, {7, ""}, {101, ""},
    };
    for (const auto& [key, expected] : keys) {
        SCOPED_TRACE(key);
        expect_path(library.read(key), expected);
    }
    EXPECT_EQ("/qel/root", host.path(1));  // the root was not appended to
}

TEST(CoreClient, ReadsTheModuleCoreOnlyWhenItIsMade)
{
    fake_core first, later;
    first.paths[4] = "/first";
    later.paths[4] = "/later";
    path_reader_fixture library;
    core::ILibrary& one = library.library();
    ASSERT_TRUE(one.SetCore(&first));
    expect_path(library.read(4), "/first");

    // A second library object from the same loaded module, so both share one module core and one
    // client.
    core::ILibrary& other = library.new_library();
    ASSERT_TRUE(other.SetCore(&later));
    EXPECT_EQ(&later, path_reader_fixture::reader_of(other).ModuleCore());
    fixture::path_answer answer;
    path_reader_fixture::reader_of(other).ReadPath(4, &answer);
    // SetCore replaced the module core, but the client made by the first read still asks the core
    // it took then.
    expect_path(answer, "/first");
    EXPECT_TRUE(later.calls.empty());
}

TEST(CoreClient, WithoutACoreEachRequestFailsAndTheNextTriesAgain)
{
    // With a real library at /bin the load could succeed, and the expected error would not come.
    if (system_core_exists())
        GTEST_SKIP() << "this machine has a qel-core at /bin";
    path_reader_fixture library;
    // The second round shows that the failure is not remembered: it gives the same full error
    // again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        SCOPED_TRACE(attempt);
        const fixture::path_answer answer = library.read(4);
        EXPECT_FALSE(answer.found);
        EXPECT_EQ("std::runtime_error", answer.error_type);
        EXPECT_EQ("Can't load library", answer.text);
        EXPECT_TRUE(answer.has_pathname);
        EXPECT_EQ("/bin/qel-core", answer.library_pathname);
        EXPECT_NE(std::string::npos, answer.throw_function.find("core::manager::load_core_library(const char*)"))
            << answer.throw_function;
        EXPECT_EQ("core/manager.cpp", answer.throw_file);
        EXPECT_GT(answer.throw_line, 0);
        EXPECT_EQ(nullptr, library.reader().ModuleCore());
    }
    // A failed construction left no client: the next request makes one and reads the core
    // that has been handed in since.
    fake_core core;
    core.paths[4] = "/handed/bin/services";
    ASSERT_TRUE(library.library().SetCore(&core));
    expect_path(library.read(4), "/handed/bin/services");
}

TEST(CoreClient, RequestAfterTheClientWasDestroyedAtUnloadIsADeadReference)
{
    fake_core core;
    core.paths[1] = "/r";
    // Declared outside the block, as the core is, because the last read writes to it while the
    // library is being unloaded.
    fixture::event_log log;
    {
        path_reader_fixture library;
        library.library().SetCore(&core);
        // Has to come before the first read: work registered for exit runs in reverse order, so
        // this request runs after the client made by the next line is gone.
        library.reader().ReadAtExit(1, &log);
        expect_path(library.read(1), "/r");
    }
    EXPECT_EQ((fixture::event_log{"std::logic_error Dead Reference Detected"}), log);
}

// Loki keeps one destruction list for every library in the process; each library's
// functor allocator must still go with its own library, whichever is unloaded first.
TEST(CoreClient, TwoLibrariesWithCoreClientsUnloadInEitherOrder)
{
    // Two copies under different names, since the loader would hand back the same module if one
    // file were opened twice.
    test_support::temp_dir dir;
    const std::string source = std::string(QEL_FIXTURE_DIR) + "/core_client/fx-path-reader.so";
    std::filesystem::copy_file(source, dir / "first.so");
    std::filesystem::copy_file(source, dir / "second.so");
    fake_core core;
    core.paths[6] = "/logs";

    for (bool first_goes_first : {true, false}) {
        SCOPED_TRACE(first_goes_first);
        auto first = std::make_unique<path_reader_fixture>(dir / "first.so");
        auto second = std::make_unique<path_reader_fixture>(dir / "second.so");
        first->library().SetCore(&core);
        second->library().SetCore(&core);
        expect_path(first->read(6), "/logs");
        expect_path(second->read(6), "/logs");
        auto& going = first_goes_first ? first : second;
        auto& staying = first_goes_first ? second : first;
        // Destroys the fixture and so unloads its library, client included; the other library must
        // still be able to answer after it.
        going.reset();
        expect_path(staying->read(6), "/logs");
        staying.reset();
    }
}

TEST(CoreClient, ManyThreadsReadWhileTheRootGrows)
{
    // Declared before the fixture and so destroyed after it: the client never outlives the
    // registry it reads.
    host_registry host("/r");
    path_reader_fixture library;
    library.library().SetCore(host.core);
    fixture::IPathReader& reader = library.reader();

    // The root only ever gains "x", so a torn, cut or mixed read fails to match, whichever length
    // the reader happened to see.
    const std::regex well_formed("/rx*/bin/services");
    std::atomic<bool> go{false};
    std::atomic<int> bad{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&] {
            // Holds each thread until all are started, so that the reads and the growth overlap.
            while (!go)
                std::this_thread::yield();
            for (int i = 0; i < 300; ++i) {
                fixture::path_answer answer;
                reader.ReadPath(4, &answer);
                if (!answer.found || !std::regex_match(answer.text, well_formed))
                    ++bad;
            }
        });
    }
    threads.emplace_back([&] {
        while (!go)
            std::this_thread::yield();
        // SetPath on key 1 appends to the root, so a path may grow between a reader's two GetPath
        // calls and force it to ask again.
        for (int i = 0; i < 300; ++i)
            host.core->SetPath(1, "x", 1);
    });
    go = true;
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(0, bad.load());
    // A single writer made 300 appends of one character, so the final length is exact: a lost
    // append would show here.
    expect_path(library.read(4), "/r" + std::string(300, 'x') + "/bin/services");
}
