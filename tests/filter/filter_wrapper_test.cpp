// The filter wrapper and the plug-in contract, seen from the plug-ins' side: real fixture
// plug-ins loaded by qel-filter.so, recording what reaches them.
#include <gtest/gtest.h>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/core_client/fake_core.hpp"
#include "tests/filter/hosted_test.hpp"
#include "tests/fixtures/raising.hpp"

using namespace filter_test;

namespace {

strings joined(std::initializer_list<strings> parts)
{
    strings all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

class FilterWrapper : public hosted {};

}  // namespace

TEST_F(FilterWrapper, AFailedLoadClosesThePlugInAgain)
{
    struct case_ {
        const char* fixture;  // null: no file at all
        strings (*events)(const void* core);
    };
    const case_ cases[] = {
        {nullptr, [](const void*) { return strings{}; }},
        {"no-export", [](const void*) { return strings{}; }},
        {"null-factory", [](const void*) { return strings{"null-factory CreateFilter", "null-factory unloaded"}; }},
        // GetInstance is never called after a refused core.
        {"refuses-core",
         [](const void* core) {
             return strings{"refuses-core 1 CreateFilter", "refuses-core 1 SetCore " + text_of(core),
                            "refuses-core 1 ~library", "refuses-core unloaded"};
         }},
        {"null-instance",
         [](const void* core) {
             return joined({good_load("null-instance", 1, core), {"null-instance 1 ~library", "null-instance unloaded"}});
         }},
    };
    for (const auto& c : cases) {
        const std::string fixture = c.fixture ? c.fixture : "missing";
        SCOPED_TRACE(fixture);
        if (c.fixture)
            root.install(fixture, fixture);
        log.clear();
        EXPECT_EQ(6, filters.LoadFilter(fixture.c_str()));
        EXPECT_EQ(c.events(host.core()), log);
        EXPECT_FALSE(platform::is_library_loaded(fixture_file(fixture).c_str()));
        filter::IFilter* out = nullptr;
        EXPECT_EQ(1, filters.GetFilter(fixture.c_str(), &out));
        EXPECT_TRUE(listing(filters).empty());
    }
}

TEST_F(FilterWrapper, APlugInThatRaisesItsOwnExceptionWhileItLoadsFailsThatLoadAlone)
{
    // The exception's type lives in the plug-in: it must end before the plug-in is freed.
    const char* plans[] = {"factory own", "factory boost", "constructor own", "constructor boost",
                           "SetCore own", "SetCore boost",  "GetInstance own", "GetInstance boost"};
    root.install("raises", "raises");
    for (const char* plan : plans) {
        SCOPED_TRACE(plan);
        {
            const test_support::environment_variable raising(fixture::raise_variable, plan);
            EXPECT_EQ(6, filters.LoadFilter("raises"));
        }
        EXPECT_FALSE(platform::is_library_loaded(fixture_file("raises").c_str()));
        EXPECT_TRUE(listing(filters).empty());
        // Nothing of the failed load stays: the next load tries again in full.
        EXPECT_EQ(0, filters.LoadFilter("raises"));
        EXPECT_EQ(0, filters.UnloadFilter("raises", 0));
        EXPECT_FALSE(platform::is_library_loaded(fixture_file("raises").c_str()));
    }
}

TEST_F(FilterWrapper, PassesSlotsOnAndCountsForItself)
{
    root.install("recorder", "r");

    ASSERT_EQ(0, filters.LoadFilter("r"));
    EXPECT_EQ(good_load("recorder", 1, host.core()), log);  // the registry's core, once
    log.clear();
    filter::IFilter* r = nullptr;
    ASSERT_EQ(0, filters.GetFilter("r", &r));

    // Arguments and results go through unchanged, negative results included.
    char buffer[8] = "-------";
    EXPECT_EQ(-2, r->Query(7, 9));
    EXPECT_EQ(static_cast<std::int32_t>(0xFFFFFFFFu - 1), r->Query(0xFFFFFFFFu, 1));
    EXPECT_TRUE(r->Attach(&filters));
    EXPECT_FALSE(r->Attach(nullptr));
    EXPECT_FALSE(r->Detach(&filters));
    EXPECT_EQ(4, r->Apply("abc", buffer, 2));
    EXPECT_STREQ("-------", buffer);
    EXPECT_EQ(4, r->Apply("abc", buffer, sizeof buffer));
    EXPECT_STREQ("abc", buffer);
    EXPECT_EQ((strings{"recorder 1 Query 7 9", "recorder 1 Query 4294967295 1", "recorder 1 Attach " + text_of(&filters),
                       "recorder 1 Attach 0", "recorder 1 Detach " + text_of(&filters), "recorder 1 Apply abc 2",
                       "recorder 1 Apply abc 8"}),
              log);
    log.clear();

    // The count has no lower bound and never frees the wrapper or reaches the filter.
    EXPECT_EQ(1, r->Release());
    EXPECT_EQ(0, r->Release());
    EXPECT_EQ(-1, r->Release());
    EXPECT_EQ(0, r->AddRef());
    EXPECT_EQ(1, r->AddRef());
    EXPECT_EQ(2, r->AddRef());
    EXPECT_EQ(-5, r->Query(0, 5));
    EXPECT_STREQ("IInterface", r->GetDynamicClassName());
    EXPECT_EQ((strings{"recorder 1 Query 0 5"}), log);
    EXPECT_EQ(5, filters.UnloadFilter("r", 0));
    EXPECT_EQ(1, r->Release());
    log.clear();

    // The plug-in object goes before its library; the filter hears nothing first.
    EXPECT_EQ(0, filters.UnloadFilter("r", 0));
    EXPECT_EQ((strings{"recorder 1 ~library", "recorder unloaded"}), log);
    EXPECT_FALSE(platform::is_library_loaded(fixture_file("recorder").c_str()));
}

TEST_F(FilterWrapper, TwoNamesOfOneFileMakeTwoPlugInObjects)
{
    root.install("recorder", "r");

    // "r" is found with ".so" appended on the loader's second try, "r.so" on its first.
    ASSERT_EQ(0, filters.LoadFilter("r"));
    ASSERT_EQ(0, filters.LoadFilter("r.so"));
    EXPECT_EQ(joined({good_load("recorder", 1, host.core()), good_load("recorder", 2, host.core())}), log);
    filter::IFilter *one = nullptr, *two = nullptr;
    ASSERT_EQ(0, filters.GetFilter("r", &one));
    ASSERT_EQ(0, filters.GetFilter("r.so", &two));
    EXPECT_NE(one, two);
    one->Release();
    two->Release();
    log.clear();

    ASSERT_EQ(0, filters.UnloadFilter("r", 0));
    EXPECT_EQ((strings{"recorder 1 ~library"}), log);  // the other still holds the library
    EXPECT_TRUE(platform::is_library_loaded(fixture_file("recorder").c_str()));
    ASSERT_EQ(0, filters.UnloadFilter("r.so", 0));
    EXPECT_EQ((strings{"recorder 1 ~library", "recorder 2 ~library", "recorder unloaded"}), log);
}

TEST_F(FilterWrapper, APlugInMayCallBackIntoTheManagerWhileItLoads)
{
    root.install("calls-back", "caller");
    root.install("recorder", "recorder");

    ASSERT_EQ(0, filters.LoadFilter("caller"));
    const std::string core = text_of(host.core());
    const strings expected{
        "calls-back 1 CreateFilter",
        "calls-back 1 SetCore " + core,
        "recorder 1 CreateFilter",
        "recorder 1 SetCore " + core,
        "recorder 1 GetInstance",
        "calls-back LoadFilter 0",
        "calls-back ListFirst recorder",
        "calls-back GetFilter 0",
        "calls-back Release 1",
        "recorder 1 ~library",
        "recorder unloaded",
        "calls-back UnloadFilter 0",
        "calls-back 1 GetInstance",
    };
    EXPECT_EQ(expected, log);
    EXPECT_EQ((strings{"caller"}), listing(filters));
    EXPECT_EQ(0, filters.UnloadFilter("caller", 0));
}

// Without a filters directory in the core, a name is sought at "/" + name: a name that
// spells a path below the root from "/" on is found there.
TEST(FilterWrapperWithoutPaths, ANameIsSoughtAfterASlash)
{
    fixture::event_log log;
    log_watch watch(log);
    filter_root root;
    root.install("recorder", "r");
    test_support::fake_core core;  // holds no key 3
    dyn::LibraryHandle library;
    ASSERT_TRUE(library.Open(QEL_ROOT_DIR "/bin/qel-filter", true));
    auto* object = static_cast<core::ILibrary*>(library.ObjectOf("FilterLibrary"));
    ASSERT_TRUE(object->SetCore(&core));
    auto* filters = static_cast<filter::IFilterManager*>(object->GetInstance());
    EXPECT_EQ(filters, object->GetInstance());

    EXPECT_EQ(6, filters->LoadFilter("r"));
    const std::string relative = root.filters().substr(1) + "/r";
    EXPECT_EQ(0, filters->LoadFilter(relative.c_str()));
    EXPECT_EQ(good_load("recorder", 1, &core), log);
    EXPECT_EQ((strings{"GetPath 3 null 0", "GetPath 3 null 0"}), core.calls);
    library.Close();
    EXPECT_FALSE(platform::is_library_loaded(fixture_file("recorder").c_str()));
}
