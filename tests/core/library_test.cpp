/*
 * Tests the library object and its manager across a real library boundary. SetUp loads the test
 * library, make calls one of its exported factories, and manager_of asks the object for its
 * manager, which the first successful GetInstance creates. The tests own library objects through
 * unique_ptr and delete them directly, while a manager belongs to its library object and must not
 * be deleted by a test.
 */
#include <memory>

#include <gtest/gtest.h>

#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/fixtures/test_manager.hpp"
#include "tests/support/paths.hpp"

namespace {

// Distinct addresses that stand for cores; the test library never calls them.
core::ICore* fake_core(int n)
{
    // n must be 0 to 3. Static storage gives the same address on every call, so a later
    // fake_core(0) compares equal to the one handed to SetCore.
    static char cores[4];
    return reinterpret_cast<core::ICore*>(&cores[n]);
}

// The test library loaded fresh, with library objects made by calling its factory.
class LibraryObject : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(handle.Open(test_support::fixture_path("fx-test-library").c_str(), true));
    }

    std::unique_ptr<core::ILibrary> make(const char* factory = "CreateTestLibrary")
    {
        // The symbol is not checked for null, so a factory name the library does not export would
        // crash here instead of failing an expectation.
        auto create = reinterpret_cast<dyn::factory_function>(handle.FindSymbol(factory));
        return std::unique_ptr<core::ILibrary>(static_cast<core::ILibrary*>(static_cast<core::IInterface*>(create())));
    }

    static fixture::ITestManager* manager_of(core::ILibrary& library)
    {
        return static_cast<fixture::ITestManager*>(library.GetInstance());
    }

    // As a fixture member it outlives the objects local to a test body, whose code lives in this
    // library.
    dyn::LibraryHandle handle;
};

}  // namespace

TEST_F(LibraryObject, DefaultSlotsAnswerZeroAndDeleteNothing)
{
    auto library = make();
    fixture::ITestManager* manager = manager_of(*library);
    ASSERT_NE(nullptr, manager);
    for (core::IInterface* object : {static_cast<core::IInterface*>(library.get()), static_cast<core::IInterface*>(manager)}) {
        EXPECT_STREQ("IInterface", object->GetDynamicClassName());
        EXPECT_EQ(0, object->Query(7, 0xffffffffu));
        EXPECT_EQ(0, object->AddRef());
        // Two releases against one AddRef: an object that counted references would be gone by now,
        // yet both must still answer afterwards.
        EXPECT_EQ(0, object->Release());
        EXPECT_EQ(0, object->Release());
    }
    EXPECT_EQ(manager, manager_of(*library));
}

TEST_F(LibraryObject, ManagerIsMadeOnceAndDeletedWithTheLibraryObject)
{
    // Declared before library, so the log still exists when the manager's destruction writes to
    // it, even if the test ends early.
    fixture::event_log log;
    auto library = make();
    fixture::ITestManager* manager = manager_of(*library);
    manager->Watch(&log);
    EXPECT_EQ(manager, manager_of(*library));
    library.reset();
    EXPECT_EQ(fixture::event_log{"~manager"}, log);
}

TEST_F(LibraryObject, FailedConstructionIsRetried)
{
    auto library = make("CreateFlakyTestLibrary");
    // The flaky factory's object fails its first construction. That null must not be remembered:
    // the next call builds the manager, and the one after returns the same one.
    EXPECT_EQ(nullptr, library->GetInstance());
    fixture::ITestManager* manager = manager_of(*library);
    ASSERT_NE(nullptr, manager);
    EXPECT_EQ(manager, manager_of(*library));
}

TEST_F(LibraryObject, DeletingWithoutAManagerDeletesNone)
{
    auto unused = make();
    unused.reset();
    auto failed = make("CreateFlakyTestLibrary");
    EXPECT_EQ(nullptr, failed->GetInstance());
    failed.reset();  // nothing to delete, nothing to crash on
}

TEST_F(LibraryObject, SetCoreTakesOneNonNullCorePerObject)
{
    auto library = make();
    fixture::ITestManager* manager = manager_of(*library);
    EXPECT_FALSE(library->SetCore(nullptr));
    EXPECT_EQ(nullptr, manager->ModuleCore());
    EXPECT_TRUE(library->SetCore(fake_core(0)));  // the null call did not mark the object
    // A second core is refused, and the first stays in place.
    EXPECT_FALSE(library->SetCore(fake_core(1)));
    EXPECT_EQ(fake_core(0), manager->ModuleCore());
}

TEST_F(LibraryObject, TwoObjectsHaveTwoManagersAndTheLaterCoreWins)
{
    auto first = make();
    auto second = make();
    EXPECT_NE(manager_of(*first), manager_of(*second));
    EXPECT_TRUE(first->SetCore(fake_core(1)));
    EXPECT_TRUE(second->SetCore(fake_core(2)));
    // Each object accepts its own core, but the managers read one value shared by the library: the
    // first object's manager reports core 2, although its own object was given core 1.
    EXPECT_EQ(fake_core(2), manager_of(*first)->ModuleCore());
}
