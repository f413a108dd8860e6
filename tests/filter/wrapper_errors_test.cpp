// What leaves the wrapper's constructor for each way a load fails: the wrapper is built
// into this test with a core client of its own, over a core whose filters directory is a
// temporary one holding the real fixture plug-ins.
#include <stdexcept>

#include <gtest/gtest.h>

#include "core/module_core.hpp"
#include "dyn/loader_exception.hpp"
#include "modules/filter/src/filter_wrapper.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/core_client/fake_core.hpp"
#include "tests/filter/filter_support.hpp"

using namespace filter_test;

namespace {

// One core for the whole program: its core client reads core::module_core only once.
struct wrapper_world {
    wrapper_world()
    {
        for (const char* fixture : {"recorder", "no-export", "null-factory", "refuses-core", "null-instance"})
            root.install(fixture, fixture);
        root.install("recorder", "../outside");
        core.paths[3] = root.filters();
        core::module_core = &core;
    }
    filter_root root;
    test_support::fake_core core;
};

wrapper_world& world()
{
    static wrapper_world instance;
    return instance;
}

}  // namespace

TEST(FilterWrapperErrors, EachFailureLeavesTheConstructorAsItsOwnError)
{
    struct case_ {
        const char* name;
        const char* kind;  // "logic" for std::logic_error, "loader" for dyn::LoaderException
        std::string message;
    };
    const std::string filters = world().root.filters();
    const case_ cases[] = {
        {"missing", "logic", "Filter not found!"},
        {"no-export", "loader", "Class `Filter` not found in " + filters + "/no-export"},
        {"null-factory", "logic", "Filter not found!"},
        {"refuses-core", "logic", "Filter not found!"},
        {"null-instance", "logic", "Filter not found!"},
        {"../outside", "logic", "Filter not found!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string kind = "none", message;
        try {
            filter::filter_wrapper wrapper(c.name);
        } catch (const dyn::LoaderException& error) {
            kind = "loader";
            message = error.what();
        } catch (const std::logic_error& error) {
            kind = "logic";
            message = error.what();
        }
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.message, message);
        EXPECT_FALSE(platform::is_library_loaded((filters + "/" + c.name + ".so").c_str()));
    }
}

TEST(FilterWrapperErrors, ANewWrapperHoldsOneReferenceAndLivesBelowZero)
{
    const wrapper_world& here = world();
    fixture::event_log log;
    log_watch watch(log);
    {
        filter::filter_wrapper wrapper("recorder");
        EXPECT_EQ(1, wrapper.use_count());
        EXPECT_EQ(2, wrapper.AddRef());
        EXPECT_EQ(1, wrapper.Release());
        EXPECT_EQ(0, wrapper.Release());
        EXPECT_EQ(-1, wrapper.Release());
        EXPECT_EQ(-1, wrapper.use_count());
        EXPECT_EQ(3, wrapper.Query(4, 1));
        EXPECT_EQ(good_load("recorder", 1, &here.core), strings(log.begin(), log.begin() + 3));
    }
    EXPECT_EQ((strings{"recorder 1 Query 4 1", "recorder 1 ~library", "recorder unloaded"}),
              strings(log.begin() + 3, log.end()));
}
