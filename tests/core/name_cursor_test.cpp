/*
 * Walks the keys of a std::map through a cursor whose end is marked by a default-constructed
 * cursor. walk() takes the cursor by reference and drains it, so the caller's own cursor stands at
 * its end afterwards. The tests cover order, the empty map, equality, and edits to the map in
 * mid-walk.
 */
#include <map>
#include <vector>

#include <gtest/gtest.h>

#include "core/name_cursor.hpp"

namespace {

std::vector<std::string> walk(core::name_cursor& cursor)
{
    std::vector<std::string> names;
    for (; cursor != core::name_cursor(); ++cursor)
        names.push_back(cursor.current());
    return names;
}

}  // namespace

TEST(NameCursor, ListsNamesInAscendingByteOrder)
{
    // As a negative signed char, 0xe9 would sort before "A"; it has to come last, as an unsigned
    // byte.
    std::map<std::string, int> registry{{"b", 0}, {"A", 0}, {"ab", 0}, {"a", 0}, {"\xe9t\xe9", 0}};
    core::name_cursor cursor(registry);
    EXPECT_EQ((std::vector<std::string>{"A", "a", "ab", "b", "\xe9t\xe9"}), walk(cursor));
    EXPECT_TRUE(cursor == core::name_cursor());
}

TEST(NameCursor, EmptyRegistryIsAtItsEndAtOnce)
{
    std::map<std::string, int> registry;
    core::name_cursor cursor(registry);
    EXPECT_TRUE(cursor == core::name_cursor());
    EXPECT_TRUE(core::name_cursor() == core::name_cursor());
}

TEST(NameCursor, CursorsThatAreNotAtTheirEndNeverCompareEqual)
{
    std::map<std::string, int> registry{{"x", 0}};
    core::name_cursor a(registry), b(registry);
    EXPECT_FALSE(a == b);
    // Not even reflexive: only two ended cursors are equal.
    EXPECT_FALSE(a == a);
}

TEST(NameCursor, KeepsTheSnapshotAndItsTexts)
{
    std::map<std::string, int> registry{{"first", 0}, {"second", 0}};
    core::name_cursor cursor(registry);
    const std::string& first = cursor.current();
    registry.erase("first");
    registry.emplace("added", 0);
    ++cursor;
    EXPECT_EQ("first", first);  // still valid after the step
    EXPECT_EQ("second", cursor.current());
    ++cursor;
    EXPECT_TRUE(cursor == core::name_cursor());
}
