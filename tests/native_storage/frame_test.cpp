// The common frame of every slot: the state before and after Initialize, null and bad
// arguments, and paths that climb out of the root.
#include <cstring>
#include <functional>

#include "tests/support/library_loaded.hpp"
#include "tests/native_storage/storage_fixture.hpp"

namespace storage_test {

namespace {

// A record filled with a pattern, to show that a slot left it alone.
struct marked_record {
    marked_record() { std::memset(&info, 0xab, sizeof info); }
    // Compares with a second record filled by the same constructor, so the pattern is written in
    // one place.
    bool untouched() const
    {
        marked_record fresh;
        return std::memcmp(&info, &fresh.info, sizeof info) == 0;
    }
    storage::file_info info;
};

// One call of a path-taking slot with the given path arguments; true when the slot gave
// its failure result. Streams and find handles that a faulty slot hands out are ended.
struct slot_call {
    const char* name;
    // False for a slot that ignores its second argument, which lets a caller leave it out when
    // only the second path is the bad one.
    bool two_paths;
    std::function<bool(storage::IManager&, const std::string& first, const std::string& second)> failed;
};

// Slots with an overwrite flag are called with true, so that an existing target cannot be the
// reason for a failure. Create appears twice because files and directories are made by different
// types, 2 and 1.
const slot_call path_slots[] = {
    {"GetFileInfo", false,
     [](storage::IManager& m, const std::string& p, const std::string&) {
         marked_record record;
         return !m.GetFileInfo(p.c_str(), &record.info) && record.untouched();
     }},
    {"FindFirst", false,
     [](storage::IManager& m, const std::string& p, const std::string&) {
         marked_record record;
         void* handle = m.FindFirst(p.c_str(), &record.info);
         if (handle)
             m.FindClose(handle);
         return !handle && record.untouched();
     }},
    {"OpenStream", false,
     [](storage::IManager& m, const std::string& p, const std::string&) {
         storage::IBasicStream<char>* stream = m.OpenStream(p.c_str(), 0, storage::in | storage::out);
         if (stream)
             stream->Release();
         return !stream;
     }},
    {"Create file", false,
     [](storage::IManager& m, const std::string& p, const std::string&) { return !m.Create(p.c_str(), 2, true); }},
    {"Create directory", false,
     [](storage::IManager& m, const std::string& p, const std::string&) { return !m.Create(p.c_str(), 1, true); }},
    {"CopyFile", true, [](storage::IManager& m, const std::string& a,
                    const std::string& b) { return !m.CopyFile(a.c_str(), b.c_str()); }},
    {"Rename", true, [](storage::IManager& m, const std::string& a,
                  const std::string& b) { return !m.Rename(a.c_str(), b.c_str()); }},
    {"Remove", false, [](storage::IManager& m, const std::string& p, const std::string&) { return !m.Remove(p.c_str()); }},
    {"Move", true, [](storage::IManager& m, const std::string& a,
                const std::string& b) { return !m.Move(a.c_str(), b.c_str(), true); }},
    {"Copy", true, [](storage::IManager& m, const std::string& a,
                const std::string& b) { return !m.Copy(a.c_str(), b.c_str(), true); }},
};

class Frame : public StorageTest {
protected:
    // The tree is laid out in the constructor, before any test body can initialize the manager. A
    // test that uses expect_every_slot_fails must add nothing to the root, as the snapshot is
    // compared with exactly these contents.
    Frame() { make_tree(root, contents()); }

    static tree contents() { return {"a.txt=alpha", "dir/", "dir/b.txt=beta"}; }

    // Every path-taking slot gives its failure result for these arguments and the root
    // keeps its contents.
    void expect_every_slot_fails(const std::string& first, const std::string& second, bool two_paths_only = false)
    {
        // With two_paths_only the first path is a good one, and a slot that looks at nothing else
        // could rightly succeed, so it is skipped.
        for (const slot_call& slot : path_slots) {
            if (two_paths_only && !slot.two_paths)
                continue;
            EXPECT_TRUE(slot.failed(manager(), first, second)) << slot.name << " (" << first << ", " << second << ")";
            // Taken after each slot and not once at the end, so that a change is reported under
            // the name of the slot that made it.
            EXPECT_EQ(contents(), snapshot(root)) << slot.name;
        }
    }

    // Holds both before the first Initialize and after Uninitialize. Uninitialize itself fails in
    // this state, so a second one in a row returns false.
    void expect_not_initialized()
    {
        EXPECT_FALSE(manager().IsInitialized());
        EXPECT_FALSE(manager().Uninitialize());
        EXPECT_EQ(0, manager().Reserved());
        // Full paths of real entries: a manager that joined them to an empty root would act.
        expect_every_slot_fails(at("a.txt"), at("fresh.txt"));
        // The second round has a directory as its source, since CopyFile would refuse one anyway
        // and a file alone would not show the directory side of Move, Copy and Rename. The targets
        // fresh.txt and fresh do not exist, so they give no other reason to fail.
        expect_every_slot_fails(at("dir"), at("fresh"));
    }
};

}  // namespace

TEST_F(Frame, EverySlotFailsBeforeInitialize)
{
    expect_not_initialized();
}

TEST_F(Frame, EverySlotFailsAfterUninitialize)
{
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(manager().Uninitialize());
    expect_not_initialized();
}

TEST_F(Frame, DefaultSlotsOfTheManager)
{
    // The slots answer with fixed values. Release is called once more than AddRef and the manager
    // still initializes afterwards, so these calls do not count references or end it.
    EXPECT_STREQ("IInterface", manager().GetDynamicClassName());
    EXPECT_EQ(0, manager().Query(1, 2));
    EXPECT_EQ(0, manager().AddRef());
    EXPECT_EQ(0, manager().Release());
    EXPECT_EQ(0, manager().Release());
    ASSERT_TRUE(initialize());
    EXPECT_EQ(0, manager().Reserved());
}

TEST_F(Frame, InitializeCases)
{
    write_file(at("plain.txt"), "a file");
    // A root has to exist but need not be a directory: a regular file is accepted too. Backslashes
    // count as separators, and a leading "//:" is dropped, so "//:/tmp/x" means /tmp/x.
    const struct case_ {
        const char* name;
        std::string root;
        bool initialized;
    } cases[] = {
        {"existing directory", root.string(), true},
        {"regular file", at("plain.txt"), true},
        {"missing directory", at("missing"), false},
        {"empty text", "", false},
        {"missing parent", at("missing/deeper"), false},
        {"backslash separators", [&] {
             std::string text = root.string();
             for (char& c : text)
                 if (c == '/')
                     c = '\\';
             return text;
         }(),
         true},
        {"prefix //:", "//:" + root.string(), true},
    };
    for (const case_& row : cases) {
        // Each row gets its own manager, because Initialize on one that is already initialized
        // returns false whatever the path.
        loaded_storage fresh;
        EXPECT_EQ(row.initialized, fresh.manager->Initialize(row.root.c_str())) << row.name;
        EXPECT_EQ(row.initialized, fresh.manager->IsInitialized()) << row.name;
    }
    // Null stands apart from the rows because their root is a std::string, which cannot hold a
    // null pointer.
    loaded_storage fresh;
    EXPECT_FALSE(fresh.manager->Initialize(nullptr));
    EXPECT_FALSE(fresh.manager->IsInitialized());
}

TEST_F(Frame, SecondInitializeFailsButMovesToTheNewRoot)
{
    sfs::create_directory(at("second"));
    write_file(at("second/only-here.txt"), "2");
    ASSERT_TRUE(initialize());
    // False here does not mean that nothing happened: the manager stays initialized and later
    // paths start from the new root. A caller that takes the result for "unchanged" would work in
    // the wrong directory.
    EXPECT_FALSE(manager().Initialize(at("second").c_str()));
    EXPECT_TRUE(manager().IsInitialized());
    storage::file_info info;
    ASSERT_TRUE(manager().GetFileInfo("only-here.txt", &info));
    // The type has to be checked as well, since GetFileInfo also returns true for a missing entry.
    // Under the old root the file would be second/only-here.txt and this name would be missing.
    EXPECT_EQ(storage::regular, info.type);
}

TEST_F(Frame, InitializeUninitializeInitialize)
{
    sfs::create_directory(at("other"));
    EXPECT_TRUE(initialize());
    EXPECT_TRUE(manager().Uninitialize());
    // After Uninitialize a new root is taken with true, unlike the second Initialize in the test
    // above.
    EXPECT_TRUE(manager().Initialize(at("other").c_str()));
    EXPECT_TRUE(manager().IsInitialized());
}

TEST_F(Frame, NullAndBadArguments)
{
    ASSERT_TRUE(initialize());
    storage::IManager& m = manager();
    storage::file_info info;
    // The calls run while the array is built, in the order written, and the loop below only
    // reports them. Each row has one bad argument and good ones beside it: FindFirst with a null
    // record gets "", the root itself, so that the path cannot be the cause.
    const struct case_ {
        const char* name;
        bool failed;
    } cases[] = {
        {"GetFileInfo null path", !m.GetFileInfo(nullptr, &info)},
        {"GetFileInfo null record", !m.GetFileInfo("a.txt", nullptr)},
        {"FindFirst null path", !m.FindFirst(nullptr, &info)},
        {"FindFirst null record", !m.FindFirst("", nullptr)},
        {"FindNext null handle", !m.FindNext(nullptr, &info)},
        {"FindClose null handle", !m.FindClose(nullptr)},
        {"OpenStream null path", !m.OpenStream(nullptr, 0, storage::in)},
        {"OpenStream second argument 1", !m.OpenStream("a.txt", 1, storage::in)},
        {"OpenStream second argument -1", !m.OpenStream("a.txt", -1, storage::in)},
        {"Create null path", !m.Create(nullptr, 2, true)},
        {"Create type 0", !m.Create("new", 0, true)},
        {"Create type 3", !m.Create("new", 3, true)},
        {"Create type -1", !m.Create("new", -1, true)},
        {"CopyFile null source", !m.CopyFile(nullptr, "x")},
        {"CopyFile null target", !m.CopyFile("a.txt", nullptr)},
        {"Rename null source", !m.Rename(nullptr, "x")},
        {"Rename null target", !m.Rename("a.txt", nullptr)},
        {"Remove null path", !m.Remove(nullptr)},
        {"Move null source", !m.Move(nullptr, "x", true)},
        {"Move null target", !m.Move("a.txt", nullptr, true)},
        {"Copy null source", !m.Copy(nullptr, "x", true)},
        {"Copy null target", !m.Copy("a.txt", nullptr, true)},
    };
    for (const case_& row : cases)
        EXPECT_TRUE(row.failed) << row.name;
    EXPECT_EQ(contents(), snapshot(root));
}

// Every spelling of a path that leads above the root, in either argument of each slot:
// refused before anything is read or changed, whatever lies outside.
TEST_F(Frame, PathsAboveTheRootAreRefused)
{
    ASSERT_TRUE(initialize());
    // What counts is the depth on the way, not where the path ends: "dir/../../sentinel.txt" goes
    // 1, 0, -1 and is refused, and so is "../root/a.txt", although it comes back into the root.
    // Doubled slashes add no level, and "//:" is dropped before the rest is read.
    const char* climbing[] = {
        "..",
        "../sentinel.txt",
        "..\\sentinel.txt",
        "dir/../../sentinel.txt",
        "dir\\..\\..\\outside",
        "./../outside",
        "dir//..//..//sentinel.txt",
        "//:../sentinel.txt",
        "/../sentinel.txt",
        "../root/a.txt",
        "../outside/inner.txt",
        "dir/../dir/../../outside/inner.txt",
    };
    for (const char* path : climbing) {
        // First the climbing path is the first argument, with a free target in an existing
        // directory. Then it is the second, once with a file and once with a directory as the
        // source, since the two may be copied or moved in different ways.
        expect_every_slot_fails(path, "dir/copy");
        expect_every_slot_fails("a.txt", path, true);
        expect_every_slot_fails("dir", path, true);
    }
}

// Paths that go down before they come back up stay below the root and work.
TEST_F(Frame, PathsThatStayBelowTheRootWork)
{
    ASSERT_TRUE(initialize());
    storage::file_info info;
    ASSERT_TRUE(manager().GetFileInfo("dir/../a.txt", &info));
    EXPECT_EQ(storage::regular, info.type);
    ASSERT_TRUE(manager().GetFileInfo("dir/..", &info));
    // Depth 0 is still allowed: "dir/.." names the root itself.
    EXPECT_EQ(storage::directory, info.type);
    // The ".." is not simply cancelled against the name before it, which would give dir/c.txt and
    // succeed. The next call steps back from dir, which exists, and so reaches c.txt in the root.
    EXPECT_FALSE(manager().CopyFile("dir/./../a.txt", "dir//b/../c.txt"));  // dir/b is missing
    EXPECT_TRUE(manager().CopyFile("dir/./../a.txt", "dir//../c.txt"));
    EXPECT_EQ("alpha", read_file(at("c.txt")));
    // Three dots are an ordinary name and not a step upwards, so the answer is a missing entry and
    // not a refusal.
    EXPECT_TRUE(manager().GetFileInfo("...", &info));
    EXPECT_EQ(storage::missing, info.type);
}

// The library object, the manager, a listing, a stream and a tree copy leave nothing
// behind that keeps qel-storage.so loaded once its handle is closed.
TEST(StorageLibrary, UnloadsAfterUse)
{
    const char* file = QEL_ROOT_DIR "/bin/qel-storage.so";
    test_support::temp_dir box;
    write_file(box / "a", "alpha");
    {
        // The inner scope ends the library's handle before the last check, while the directory it
        // worked in lives on outside.
        loaded_storage storage;
        storage::IManager& m = *storage.manager;
        ASSERT_TRUE(m.Initialize(box.str().c_str()));
        storage::file_info info;
        void* handle = m.FindFirst("", &info);
        ASSERT_NE(nullptr, handle);
        EXPECT_TRUE(m.FindClose(handle));
        storage::IBasicStream<char>* stream = m.OpenStream("a", 0, storage::in);
        ASSERT_NE(nullptr, stream);
        EXPECT_EQ(0, stream->Release());
        EXPECT_TRUE(m.Copy("a", "b", false));
        // A failed copy is made as well, so that the error path is covered by the check for
        // leftovers.
        EXPECT_FALSE(m.Copy("missing", "c", false));
        // Shows that the query knows the library by this path; without it, the false expected
        // below could come from a name that matches nothing.
        EXPECT_TRUE(platform::is_library_loaded(file));
    }
    EXPECT_FALSE(platform::is_library_loaded(file));
}

// Linux has no drive names: a root whose name ends in ':' is joined with a slash like
// any other, so no argument names a sibling of the root.
TEST(StorageRoot, AColonAtTheEndOfTheRootIsPartOfItsName)
{
    test_support::temp_dir box;
    // Joined without a slash, "r:" and "x" would give "r:x", the sibling. The names x and new are
    // chosen to hit one if that happened.
    make_tree(box.path(), {"r:/", "r:/inside=in", "r:x=sibling", "r:new=sibling too"});
    loaded_storage storage;
    storage::IManager& m = *storage.manager;
    ASSERT_TRUE(m.Initialize((box / "r:").c_str()));
    storage::file_info info;
    ASSERT_TRUE(m.GetFileInfo("x", &info));
    EXPECT_EQ(storage::missing, info.type);
    // Succeeds because the root holds no x; the snapshot below shows that r:x is still there. In
    // the same way Create with overwrite would have emptied r:new, but makes r:/new.
    EXPECT_TRUE(m.Remove("x"));
    EXPECT_TRUE(m.Create("new", storage::regular, true));
    EXPECT_TRUE(m.Remove("inside"));
    EXPECT_EQ((tree{"r:/", "r:/new=", "r:x=sibling", "r:new=sibling too"}), snapshot(box.path()));
}

}  // namespace storage_test
