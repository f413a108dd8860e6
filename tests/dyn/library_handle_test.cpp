#include <gtest/gtest.h>

#include "dyn/library_handle.hpp"
#include "dyn/loader_exception.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/fixtures/probe.hpp"
#include "tests/support/paths.hpp"

using test_support::fixture_path;

namespace {

const std::string two_classes = fixture_path("fx-two-classes");  // found with ".so" appended

fixture::IProbe* probe_of(dyn::LibraryHandle& handle, const char* name)
{
    return static_cast<fixture::IProbe*>(static_cast<core::IInterface*>(handle.ObjectOf(name)));
}

std::string loader_message(dyn::LibraryHandle& handle, const char* name)
{
    try {
        handle.ObjectOf(name);
    } catch (const dyn::LoaderException& error) {
        return error.what();
    }
    return "no exception";
}

}  // namespace

TEST(LibraryHandle, OpenFindsTheLibraryWithTheSuffixAndKeepsThePathAsPassed)
{
    for (bool resolve : {true, false}) {
        dyn::LibraryHandle handle;
        ASSERT_TRUE(handle.Open(two_classes.c_str(), resolve));
        EXPECT_EQ(two_classes, handle.Path());
        EXPECT_TRUE(platform::is_library_loaded((two_classes + ".so").c_str()));
    }
    EXPECT_FALSE(platform::is_library_loaded((two_classes + ".so").c_str()));
}

TEST(LibraryHandle, OpenTakesTheExactFileName)
{
    dyn::LibraryHandle handle;
    EXPECT_TRUE(handle.Open((two_classes + ".so").c_str(), true));
    EXPECT_EQ(two_classes + ".so", handle.Path());
}

TEST(LibraryHandle, FailedOpensLoadNothingAndLeaveThePath)
{
    const std::string missing = fixture_path("no-such-library");
    struct case_ {
        const char* name;
        const char* path;
    };
    const case_ cases[] = {
        {"null path", nullptr},
        // dlopen("") would answer the program itself
        {"empty path", ""},
        {"no such file", missing.c_str()},
    };
    for (const auto& c : cases) {
        for (bool resolve : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (resolve ? ", resolved" : ", lazy"));
            dyn::LibraryHandle handle;
            EXPECT_FALSE(handle.Open(c.path, resolve));
            EXPECT_EQ("", handle.Path());
            EXPECT_EQ("Library is not opened", loader_message(handle, "Alpha"));
            EXPECT_TRUE(handle.Close());
        }
    }
}

TEST(LibraryHandle, ObjectOfCallsTheFactoryOnceAndCachesTheObject)
{
    dyn::LibraryHandle handle;
    ASSERT_TRUE(handle.Open(two_classes.c_str(), true));
    fixture::IProbe* first = probe_of(handle, "Alpha");
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(first, probe_of(handle, "Alpha"));
    EXPECT_EQ(1, first->Serial());
    EXPECT_STREQ("IInterface", first->GetDynamicClassName());
    EXPECT_NE(nullptr, handle.FindSymbol("CreateBeta"));
    EXPECT_EQ(nullptr, handle.FindSymbol("CreateGamma"));
}

TEST(LibraryHandle, MissingExportRaisesOnceThenAnswersNull)
{
    dyn::LibraryHandle handle;
    ASSERT_TRUE(handle.Open(two_classes.c_str(), true));
    EXPECT_EQ("Class `Gamma` not found in " + two_classes, loader_message(handle, "Gamma"));
    EXPECT_EQ(nullptr, handle.ObjectOf("Gamma"));

    dyn::LibraryHandle bare;
    ASSERT_TRUE(bare.Open(fixture_path("fx-no-export").c_str(), true));
    EXPECT_EQ("Class `Alpha` not found in " + fixture_path("fx-no-export"), loader_message(bare, "Alpha"));
}

TEST(LibraryHandle, NullFactoryResultIsCached)
{
    dyn::LibraryHandle handle;
    ASSERT_TRUE(handle.Open(fixture_path("fx-null-factory").c_str(), true));
    EXPECT_EQ(nullptr, handle.ObjectOf("Null"));
    EXPECT_EQ(nullptr, handle.ObjectOf("Null"));
}

TEST(LibraryHandle, CloseDeletesObjectsInClassNameOrderThenUnloads)
{
    fixture::event_log log;
    dyn::LibraryHandle handle;
    ASSERT_TRUE(handle.Open(two_classes.c_str(), true));
    probe_of(handle, "Beta")->Watch(&log);  // made first, deleted second
    probe_of(handle, "Alpha")->Watch(&log);

    EXPECT_TRUE(handle.Close());
    EXPECT_EQ((fixture::event_log{"~Alpha", "~Beta", "unloaded"}), log);
    EXPECT_FALSE(platform::is_library_loaded((two_classes + ".so").c_str()));
    EXPECT_EQ("", handle.Path());
    EXPECT_EQ("Library is not opened", loader_message(handle, "Alpha"));
    EXPECT_TRUE(handle.Close());
}

TEST(LibraryHandle, DestructorClosesAnOpenHandle)
{
    fixture::event_log log;
    {
        dyn::LibraryHandle handle;
        ASSERT_TRUE(handle.Open(two_classes.c_str(), true));
        probe_of(handle, "Alpha")->Watch(&log);
    }
    EXPECT_EQ((fixture::event_log{"~Alpha", "unloaded"}), log);
}

TEST(LibraryHandle, TwoHandlesShareOneLoadOfTheFile)
{
    auto first = std::make_unique<dyn::LibraryHandle>();
    dyn::LibraryHandle second;
    ASSERT_TRUE(first->Open(two_classes.c_str(), true));
    ASSERT_TRUE(second.Open(two_classes.c_str(), true));
    fixture::IProbe* from_first = probe_of(*first, "Alpha");
    fixture::IProbe* from_second = probe_of(second, "Alpha");
    EXPECT_NE(from_first, from_second);
    EXPECT_EQ(2, from_second->Serial());  // one copy of the library's statics

    first.reset();
    EXPECT_TRUE(platform::is_library_loaded((two_classes + ".so").c_str()));
    second.Close();
    EXPECT_FALSE(platform::is_library_loaded((two_classes + ".so").c_str()));
}
