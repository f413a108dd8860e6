/*
 * Checks the shared ownership of core::counted_ptr through copies, assignments and null holders.
 * Each tracked object adds one to an int of the test when it is destroyed, so that int must
 * outlive the holders.
 */
#include <gtest/gtest.h>

#include "core/counted_ptr.hpp"

namespace {

struct tracked {
    explicit tracked(int* deletions) : deletions(deletions) {}
    ~tracked() { ++*deletions; }
    int* deletions;
};

using holder = core::counted_ptr<tracked>;

}  // namespace

TEST(CountedPtr, NullHolderHasItsOwnCount)
{
    holder empty;
    EXPECT_FALSE(empty);
    EXPECT_EQ(nullptr, empty.get());
    EXPECT_EQ(1, empty.use_count());
}

TEST(CountedPtr, LastOfCopiedHoldersDeletesOnce)
{
    int deletions = 0;
    auto first = std::make_unique<holder>(new tracked(&deletions));
    {
        holder second(*first);
        EXPECT_EQ(2, second.use_count());
        // Drops the count from 2 to 1; the object goes only when second leaves its scope.
        first.reset();
        EXPECT_EQ(0, deletions);
        EXPECT_TRUE(second);
    }
    EXPECT_EQ(1, deletions);
}

TEST(CountedPtr, SelfAndSharedAssignmentKeepTheObject)
{
    int deletions = 0;
    holder a(new tracked(&deletions));
    holder b(a);
    holder& alias = a;
    // Both assignments put in an object that a already holds, so the count must stay 2.
    a = alias;
    a = b;
    EXPECT_EQ(0, deletions);
    EXPECT_EQ(2, a.use_count());
    EXPECT_EQ(a.get(), b.get());
}

TEST(CountedPtr, AssignmentReleasesThePreviousObject)
{
    int old_deletions = 0, new_deletions = 0;
    holder target(new tracked(&old_deletions));
    holder source(new tracked(&new_deletions));
    // target was the only holder of the old object, so this deletes it at once.
    target = source;
    EXPECT_EQ(1, old_deletions);
    EXPECT_EQ(2, source.use_count());

    holder null_target;
    null_target = source;
    // Counts source, target and null_target.
    EXPECT_EQ(3, source.use_count());
    EXPECT_EQ(0, new_deletions);
}
