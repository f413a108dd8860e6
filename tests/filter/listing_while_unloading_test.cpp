// A filter plug-in that lists its registry as its library object is deleted, through
// qel-filter.so as qel-core hands it out: it sees only the filters still loaded.
#include <utility>

#include <gtest/gtest.h>

#include "tests/filter/filter_support.hpp"
#include "tests/fixtures/registry_listing.hpp"

using namespace filter_test;

namespace {

const char lister[] = "lists-when-deleted";

// The log, a fresh root and its host, in the order that lets the log see every unload.
struct setup {
    fixture::event_log log;
    log_watch watch{log};
    filter_root root;
    filter_host host{root};
    filter::IFilterManager& filters = host.manager();
};

// The fixture plug-in installed under the name and loaded.
void load(setup& s, const char* fixture, const std::string& name)
{
    s.root.install(fixture, name);
    ASSERT_EQ(0, s.filters.LoadFilter(name.c_str())) << name;
}

// What the fixture records from its library object's listing and deletion.
strings lister_goes(int serial, const std::string& listed)
{
    const std::string tag = std::string(lister) + " " + std::to_string(serial) + " ";
    return {tag + listed, tag + "~library"};
}

}  // namespace

TEST(FilterListing, APlugInThatListsAsItIsUnloadedSeesOnlyTheOthers)
{
    for (const auto& c : fixture::unload_listing_cases) {
        SCOPED_TRACE(c.name);
        setup s;
        load(s, lister, "m");
        for (const auto& other : c.others)
            load(s, "recorder", other);
        s.log.clear();

        EXPECT_EQ(0, s.filters.UnloadFilter("m", 0));
        strings expected = lister_goes(1, c.listed);
        expected.push_back(std::string(lister) + " unloaded");
        EXPECT_EQ(expected, s.log);
        EXPECT_EQ(c.others, listing(s.filters));
    }
}

TEST(FilterListing, AtTheManagersEndEachPlugInThatListsSeesOnlyTheSmallerNames)
{
    setup s;
    for (const char* name : {"b", "c", "a"})
        load(s, lister, name);  // serials 1, 2, 3
    s.log.clear();

    s.host.shut_down();
    strings expected;
    // c, b, a: serials 2, 1, 3.
    for (const auto& [serial, listed] :
         {std::pair{2, "listed a b"}, std::pair{1, "listed a"}, std::pair{3, "listed nothing"}}) {
        const strings goes = lister_goes(serial, listed);
        expected.insert(expected.end(), goes.begin(), goes.end());
    }
    expected.push_back(std::string(lister) + " unloaded");
    EXPECT_EQ(expected, s.log);
}
