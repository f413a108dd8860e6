// The registry through the real qel-core.so, with stand-in manager libraries in a
// temporary root.
#include <cstdlib>
#include <filesystem>
#include <list>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/library_loaded.hpp"
#include "tests/core_registry/registry_support.hpp"
#include "tests/fixtures/raising.hpp"
#include "tests/support/file_text.hpp"

using namespace registry_test;

namespace {

class CoreRegistry : public ::testing::Test {
protected:
    // A registry whose root is the temporary root, as a host brings it up.
    std::unique_ptr<registry> rooted_registry()
    {
        auto result = std::make_unique<registry>(core);
        root.set_as_root(result->core);
        return result;
    }

    void watch(const std::string& name) { watchers.emplace_back(root.library_file(name), log); }

    loaded_core core;
    standin_root root;
    fixture::event_log log;
    std::list<watcher> watchers;  // destroyed before the log and after every registry
};

}  // namespace

TEST_F(CoreRegistry, AnswersByClassIdentifier)
{
    struct case_ {
        const char* name;
        std::uint32_t id;
        std::int32_t code;
    };
    // In this order, so that lookups after a raise are seen to still work.
    const case_ cases[] = {
        {"zero has no entry", 0, 2},
        {"five is the first reserved", 5, 1},
        {"filter library after a raise", 1, 0},
        {"hundred is the last reserved", 100, 1},
        {"service library", 2, 0},
        {"hundred and one has no entry", 101, 2},
        {"storage library", 3, 0},
        {"logger library is the last entry", 4, 0},
        {"all bits set has no entry", 4294967295u, 2},
    };
    root.install_all_good();
    auto cores = rooted_registry();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const answer result = request(cores->core, c.id);
        EXPECT_EQ(c.code, result.code);
        if (c.code == 0) {
            ASSERT_NE(nullptr, result.out);
            EXPECT_STREQ(library_of_id[c.id], manager_of(result)->LibraryName());
        } else {
            EXPECT_EQ(unwritten, result.out);
        }
    }
}

TEST_F(CoreRegistry, FirstRequestHandsTheCoreOnceLaterRequestsOnlyAskForTheManager)
{
    root.install("good", "qel-srvc");
    watch("qel-srvc");
    auto cores = rooted_registry();
    const answer first = request(cores->core, 2);
    const answer second = request(cores->core, 2);
    ASSERT_EQ(0, first.code);
    ASSERT_EQ(0, second.code);
    EXPECT_EQ(first.out, second.out);
    EXPECT_EQ(cores->core, manager_of(first)->ModuleCore());
    EXPECT_EQ((fixture::event_log{"qel-srvc SetCore", "qel-srvc GetInstance", "qel-srvc GetInstance"}), log);
}

TEST_F(CoreRegistry, MissingLibraryAnswers3AndIsLoadedOnceTheFileIsThere)
{
    auto cores = rooted_registry();
    EXPECT_EQ(3, request(cores->core, 2).code);
    EXPECT_EQ(3, request(cores->core, 2).code);
    root.install("good", "qel-srvc");
    const answer result = request(cores->core, 2);
    ASSERT_EQ(0, result.code);
    EXPECT_STREQ("qel-srvc", manager_of(result)->LibraryName());
}

TEST_F(CoreRegistry, BrokenLibrariesAnswerTheirCodeAndAreFreedAgain)
{
    struct case_ {
        const char* variant;
        std::int32_t code;
        const char* raises = nullptr;  // where and what the library raises of its own
    };
    const case_ cases[] = {
        {"no-export", 1},     // no CreateServiceLibrary
        {"null-factory", 4},  // CreateServiceLibrary makes nothing
        {"raises", 1, "factory own"},
        {"raises", 1, "factory boost"},
        {"raises", 1, "SetCore own"},
        {"raises", 1, "GetInstance boost"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.variant) + " " + (c.raises ? c.raises : ""));
        root.install(c.variant, "qel-srvc");
        const test_support::environment_variable plan(fixture::raise_variable, c.raises);
        auto cores = rooted_registry();
        for (int attempt = 0; attempt < 2; ++attempt) {  // each request tries the load in full
            const answer result = request(cores->core, 2);
            EXPECT_EQ(c.code, result.code);
            EXPECT_EQ(unwritten, result.out);
            EXPECT_FALSE(platform::is_library_loaded(root.library_file("qel-srvc").c_str()));
        }
    }
}

TEST_F(CoreRegistry, FailedManagerAnswers0WithNullStaysLoadedAndIsAskedAgain)
{
    root.install("failing-manager", "qel-srvc");
    watch("qel-srvc");
    auto cores = rooted_registry();
    const answer failed = request(cores->core, 2);
    EXPECT_EQ(0, failed.code);
    EXPECT_EQ(nullptr, failed.out);
    const answer retried = request(cores->core, 2);
    EXPECT_EQ(0, retried.code);
    EXPECT_NE(nullptr, retried.out);
    // One SetCore: the library object stayed; no second load made a new one. The failed
    // construction freed its partly made manager.
    EXPECT_EQ((fixture::event_log{"qel-srvc SetCore", "qel-srvc GetInstance", "qel-srvc ~manager",
                                  "qel-srvc GetInstance"}),
              log);
}

TEST_F(CoreRegistry, TwoRegistriesGetTwoManagersFromOneLoadedFile)
{
    root.install("good", "qel-srvc");
    const std::string file = root.library_file("qel-srvc");
    auto first = rooted_registry();
    auto second = rooted_registry();
    const answer a = request(first->core, 2);
    const answer b = request(second->core, 2);
    ASSERT_EQ(0, a.code);
    ASSERT_EQ(0, b.code);
    EXPECT_NE(a.out, b.out);
    // One module-wide core pointer per library file: the later registry's.
    EXPECT_EQ(second->core, manager_of(a)->ModuleCore());
    first->reset();
    EXPECT_TRUE(platform::is_library_loaded(file.c_str()));
    second->reset();
    EXPECT_FALSE(platform::is_library_loaded(file.c_str()));
}

TEST_F(CoreRegistry, DestructionReleasesLibrariesInAscendingClassIdentifier)
{
    root.install_all_good();
    for (int id = 1; id <= 4; ++id)
        watch(library_of_id[id]);
    auto idle = rooted_registry();
    idle->reset();
    EXPECT_TRUE(log.empty());  // a registry that loaded nothing releases nothing

    auto cores = rooted_registry();
    for (std::uint32_t id : {4u, 2u, 3u})
        ASSERT_EQ(0, request(cores->core, id).code);
    log.clear();
    cores->reset();
    EXPECT_EQ((fixture::event_log{"qel-srvc ~library", "qel-srvc ~manager", "qel-storage ~library",
                                  "qel-storage ~manager", "qel-logger ~library", "qel-logger ~manager"}),
              log);
}

TEST_F(CoreRegistry, NullOutPointerAnswers1AndLoadsNothing)
{
    root.install("good", "qel-srvc");
    watch("qel-srvc");
    auto cores = rooted_registry();
    EXPECT_EQ(1, cores->core->GetInterface(2, nullptr));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(0, request(cores->core, 2).code);
}

TEST_F(CoreRegistry, NamesItselfAndCountsNoReferences)
{
    registry cores(core);
    EXPECT_STREQ("CoreManager", cores->GetTypeName());
    EXPECT_STREQ("IInterface", cores->GetDynamicClassName());
    EXPECT_EQ(0, cores->AddRef());
    EXPECT_EQ(0, cores->Release());
    EXPECT_EQ(0, cores->Release());
    EXPECT_EQ(0, cores->Query(1, 2));
    EXPECT_EQ(0, cores->GetPath(1, nullptr, 0));  // still alive and empty
}

namespace {

const char* const child_marker = "QEL_REGISTRY_LD_DEBUG_CHILD";

std::string read_files_in(const std::filesystem::path& dir)
{
    std::string text;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        text += test_support::read_file(entry.path());
    return text;
}

}  // namespace

// No file can be put at "/" here, so the dynamic linker's own trace shows where the
// registry looked: the test runs itself again under LD_DEBUG=files.
TEST_F(CoreRegistry, WithoutKey2LibrariesAreSoughtBelowSlash)
{
    registry cores(core);
    EXPECT_EQ(3, request(cores.core, 2).code);
    if (std::getenv(child_marker))
        return;

    test_support::temp_dir trace;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::ostringstream command;
    command << child_marker << "=1 LD_DEBUG=files LD_DEBUG_OUTPUT='" << (trace / "ld") << "' '"
            << std::filesystem::read_symlink("/proc/self/exe").string() << "' --gtest_filter="
            << test->test_suite_name() << "." << test->name() << " >/dev/null 2>&1";
    ASSERT_EQ(0, std::system(command.str().c_str()));
    const std::string loads = read_files_in(trace.path());
    const auto plain = loads.find("file=/qel-srvc [0];");
    const auto suffixed = loads.find("file=/qel-srvc.so [0];");
    EXPECT_NE(std::string::npos, plain) << loads;
    EXPECT_NE(std::string::npos, suffixed);
    EXPECT_LT(plain, suffixed);
}
