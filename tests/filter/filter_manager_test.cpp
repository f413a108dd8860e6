// The filter registry through qel-filter.so as qel-core hands it out, with real plug-ins.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "tests/support/library_loaded.hpp"
#include "tests/filter/hosted_test.hpp"

using namespace filter_test;

namespace {

long count_of(const fixture::event_log& log, const std::string& part)
{
    return std::count_if(log.begin(), log.end(),
                         [&](const std::string& event) { return event.find(part) != std::string::npos; });
}

class FilterManager : public hosted {};

}  // namespace

TEST_F(FilterManager, CodesAndUseCountsFollowEachCall)
{
    root.install("recorder", "a");
    root.install("recorder", "A");

    enum class call { load, unload, get, release };
    struct case_ {
        const char* what;
        call action;
        const char* name;
        std::int32_t code;  // for release: the count it answers
        int count;          // the use count afterwards, -1 when not read
        std::uint32_t second = 0;
    };
    const case_ cases[] = {
        {"a first load", call::load, "a", 0, -1},
        {"a second load of the name", call::load, "a", 4, -1},
        {"an unload right after the load", call::unload, "a", 0, -1},
        {"the name again: a new load", call::load, "a", 0, -1},
        {"get gives one reference", call::get, "a", 0, 2},
        {"no unload while it is held", call::unload, "a", 5, 2},
        {"a second get, the same wrapper", call::get, "a", 0, 3},
        {"release", call::release, "a", 2, 2},
        {"release to the registry's own", call::release, "a", 1, 1},
        {"unload, whatever the second value", call::unload, "a", 0, -1, 0xFFFFFFFFu},
        {"unload of an unloaded name", call::unload, "a", 1, -1, 1},
        {"get of an unloaded name", call::get, "a", 1, -1},
        {"a name with no plug-in", call::load, "missing", 6, -1},
        {"which leaves no entry", call::get, "missing", 1, -1},
        {"nor anything to unload", call::unload, "missing", 1, -1},
        {"a name differing in case", call::load, "A", 0, -1},
        {"is a filter of its own", call::load, "a", 0, -1},
        {"get A", call::get, "A", 0, 2},
        {"get a", call::get, "a", 0, 2},
        {"release a", call::release, "a", 1, 1},
        {"release a below the registry's", call::release, "a", 0, 0},
        {"which no unload gets past", call::unload, "a", 5, 0},
        {"nor a second", call::unload, "a", 5, 0},
    };
    std::map<std::string, filter::IFilter*> got;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        filter::IFilter* out = reinterpret_cast<filter::IFilter*>(0x51);
        switch (c.action) {
        case call::load:
            EXPECT_EQ(c.code, filters.LoadFilter(c.name));
            break;
        case call::unload:
            EXPECT_EQ(c.code, filters.UnloadFilter(c.name, c.second));
            break;
        case call::get:
            ASSERT_EQ(c.code, filters.GetFilter(c.name, &out));
            if (c.code != 0) {
                EXPECT_EQ(reinterpret_cast<filter::IFilter*>(0x51), out);  // left as it was
                got.erase(c.name);
                break;
            }
            got[c.name] = out;
            break;
        case call::release:
            EXPECT_EQ(c.code, got.at(c.name)->Release());
            break;
        }
        if (c.count >= 0) {
            EXPECT_EQ(c.count, use_count(got.at(c.name)));
        }
    }
    EXPECT_NE(got.at("a"), got.at("A"));
    filter::IFilter* again = nullptr;
    ASSERT_EQ(0, filters.GetFilter("A", &again));
    EXPECT_EQ(got.at("A"), again);
    EXPECT_EQ(3, use_count(again));
    EXPECT_EQ((strings{"A", "a"}), listing(filters));
    // One plug-in object per successful load; the wrapper counts, the filter never does.
    EXPECT_EQ(4, count_of(log, "CreateFilter"));
    EXPECT_EQ(4, count_of(log, "SetCore"));
    EXPECT_EQ(2, count_of(log, "~library"));
    EXPECT_EQ(0, count_of(log, "AddRef") + count_of(log, "Release") + count_of(log, "Query"));
}

TEST_F(FilterManager, NullArgumentsGiveThreeAndTouchNothing)
{
    root.install("recorder", "a");
    ASSERT_EQ(0, filters.LoadFilter("a"));
    const std::size_t events = log.size();

    filter::IFilter* out = reinterpret_cast<filter::IFilter*>(0x51);
    EXPECT_EQ(3, filters.LoadFilter(nullptr));
    EXPECT_EQ(3, filters.UnloadFilter(nullptr, 0));
    EXPECT_EQ(3, filters.GetFilter(nullptr, &out));
    EXPECT_EQ(3, filters.GetFilter("a", nullptr));
    EXPECT_EQ(reinterpret_cast<filter::IFilter*>(0x51), out);
    EXPECT_EQ(nullptr, filters.ListFirst(nullptr));
    core::list_record record;
    EXPECT_FALSE(filters.ListNext(nullptr, &record));
    EXPECT_TRUE(filters.ListClose(nullptr));
    EXPECT_EQ(events, log.size());
    EXPECT_EQ(0, filters.UnloadFilter("a", 0));  // still at the registry's one reference
}

TEST_F(FilterManager, ListsNamesInByteOrderAndKeepsThemUntilTheCursorCloses)
{
    const strings names{"b", "A", "ab", "\xc3\xa9", "a"};
    for (const auto& name : names)
        root.install("recorder", name);
    root.install("recorder", "late");

    core::list_record record;
    const char* const untouched = "untouched";
    Loki::Field<0>(record) = untouched;
    EXPECT_EQ(nullptr, filters.ListFirst(&record));  // empty registry
    EXPECT_EQ(untouched, Loki::Field<0>(record));

    for (const auto& name : names)
        ASSERT_EQ(0, filters.LoadFilter(name.c_str()));
    void* cursor = filters.ListFirst(&record);
    ASSERT_NE(nullptr, cursor);
    const char* first = Loki::Field<0>(record);
    EXPECT_STREQ("A", first);

    // Unloading and loading after ListFirst changes nothing the cursor lists.
    for (const auto& name : names)
        ASSERT_EQ(0, filters.UnloadFilter(name.c_str(), 0));
    ASSERT_EQ(0, filters.LoadFilter("late"));
    strings rest;
    std::vector<const char*> texts{first};
    while (filters.ListNext(cursor, &record)) {
        rest.push_back(Loki::Field<0>(record));
        texts.push_back(Loki::Field<0>(record));
    }
    EXPECT_EQ((strings{"a", "ab", "b", "\xc3\xa9"}), rest);
    const char* last = Loki::Field<0>(record);
    EXPECT_FALSE(filters.ListNext(cursor, &record));  // and false again at the end
    EXPECT_EQ(last, Loki::Field<0>(record));
    // Every text handed out is still readable until the cursor closes.
    EXPECT_EQ((strings{"A", "a", "ab", "b", "\xc3\xa9"}), strings(texts.begin(), texts.end()));
    EXPECT_FALSE(filters.ListNext(cursor, nullptr));
    EXPECT_TRUE(filters.ListClose(cursor));
    EXPECT_EQ((strings{"late"}), listing(filters));
}

TEST_F(FilterManager, DestroyingTheManagerUnloadsEveryFilterGreatestNameFirst)
{
    for (const char* name : {"b", "A", "a"})
        root.install("recorder", name);
    for (const char* name : {"b", "A", "a"})
        ASSERT_EQ(0, filters.LoadFilter(name));  // serials 1, 2, 3
    filter::IFilter* held = nullptr;
    ASSERT_EQ(0, filters.GetFilter("b", &held));
    ASSERT_EQ(0, filters.GetFilter("b", &held));
    ASSERT_EQ(0, filters.GetFilter("A", &held));
    log.clear();

    host.shut_down();
    EXPECT_EQ((strings{"recorder 1 ~library", "recorder 3 ~library", "recorder 2 ~library", "recorder unloaded"}),
              log);
    EXPECT_FALSE(platform::is_library_loaded(fixture_file("recorder").c_str()));
    EXPECT_FALSE(platform::is_library_loaded((root / "bin/qel-filter.so").c_str()));
}

TEST_F(FilterManager, NamesThatClimbOutOfTheFiltersDirectoryLoadNothing)
{
    root.install("recorder", "../outside");  // root/outside.so, a loadable plug-in
    root.install("recorder", "../filters-x/inner");
    root.install("recorder", "sub/inside");

    for (const char* name : {"../outside", "../outside.so", "sub/../../outside", "./../outside", "sub//..//../outside",
                             "sub/./../../outside", "../filters-x/inner", "..", "../filters/sub/inside"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(6, filters.LoadFilter(name));
        EXPECT_TRUE(listing(filters).empty());
    }
    EXPECT_TRUE(log.empty()) << testing::PrintToString(log);
    EXPECT_FALSE(platform::is_library_loaded(fixture_file("recorder").c_str()));

    // Down and back up again stays inside; "." and doubled slashes count as nothing.
    for (const char* name : {"sub/inside", "sub/../sub/inside", "./sub//inside", "/sub/inside"})
        EXPECT_EQ(0, filters.LoadFilter(name)) << name;
    EXPECT_EQ(4, count_of(log, "GetInstance"));
}

TEST_F(FilterManager, EachLibraryObjectHasAManagerOfItsOwn)
{
    root.install("recorder", "a");
    filter_host second(root);  // a second registry, the same qel-filter.so
    filter::IFilterManager& one = filters;
    filter::IFilterManager& other = second.manager();
    ASSERT_NE(&one, &other);

    ASSERT_EQ(0, one.LoadFilter("a"));
    EXPECT_TRUE(listing(other).empty());
    EXPECT_EQ(0, other.LoadFilter("a"));  // a wrapper and plug-in object of its own
    // qel-filter keeps one core pointer, written by the later SetCore: the second registry's.
    strings expected = good_load("recorder", 1, second.core());
    const strings later = good_load("recorder", 2, second.core());
    expected.insert(expected.end(), later.begin(), later.end());
    EXPECT_EQ(expected, log);
    filter::IFilter* a = nullptr;
    ASSERT_EQ(0, one.GetFilter("a", &a));
    EXPECT_EQ(0, other.UnloadFilter("a", 0));
    EXPECT_EQ(5, one.UnloadFilter("a", 0));

    // The manager's own core::IInterface slots count nothing.
    EXPECT_STREQ("filter_manager", one.GetTypeName());
    EXPECT_STREQ("IInterface", one.GetDynamicClassName());
    EXPECT_EQ(0, one.AddRef());
    EXPECT_EQ(0, one.Release());
    EXPECT_EQ(0, one.Query(1, 2));
}
