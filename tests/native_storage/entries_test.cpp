// Create, CopyFile, Rename and Remove on real trees: each row lays out a tree, makes one
// call and compares the result and the whole tree afterwards.
#include <cstring>
#include <functional>

#include "tests/native_storage/storage_fixture.hpp"

namespace storage_test {

namespace {

// Trees are written as text: "d/" is a directory, "a=alpha" a file with its content and "a=" an
// empty file. A row's before may leave out a parent that its file implies, but after must name it,
// as in {"d/f=1"} against {"d/", "d/f=1"}.
struct case_ {
    const char* name;
    tree before;
    std::function<bool(storage::IManager&)> call;
    bool result;
    tree after;
};

class Entries : public StorageTest {
protected:
    void run_cases(const std::vector<case_>& cases)
    {
        for (const case_& row : cases)
            run_row(row.name, row.before, row.call, row.result, row.after);
    }
};

}  // namespace

TEST_F(Entries, Create)
{
    // Each row stores the inner lambda and runs it later, so it captures path, type and overwrite
    // by value; the text behind the pointers is a literal and outlives the row. Type 1 makes a
    // directory and type 2 a file.
    auto create = [](const char* path, std::int32_t type, bool overwrite) {
        return [=](storage::IManager& m) { return m.Create(path, type, overwrite); };
    };
    // With overwrite, a file or an empty directory gives way even to an entry of the other kind,
    // while a directory with something in it stays. A missing parent is not made, and a refused
    // call leaves the tree as it was.
    run_cases({
        {"new file", {}, create("new.txt", 2, false), true, {"new.txt="}},
        {"new directory", {}, create("new", 1, false), true, {"new/"}},
        {"new file below with backslash", {"sub/"}, create("sub\\new.txt", 2, false), true, {"sub/", "sub/new.txt="}},
        {"existing file kept", {"a.txt=keep"}, create("a.txt", 2, false), false, {"a.txt=keep"}},
        {"existing file emptied", {"a.txt=old"}, create("a.txt", 2, true), true, {"a.txt="}},
        {"existing file becomes a directory", {"a.txt=old"}, create("a.txt", 1, true), true, {"a.txt/"}},
        {"empty directory becomes a file", {"d/"}, create("d", 2, true), true, {"d="}},
        {"empty directory made again", {"d/"}, create("d", 1, true), true, {"d/"}},
        {"existing directory without overwrite", {"d/"}, create("d", 1, false), false, {"d/"}},
        {"full directory stays (file)", {"d/f=1"}, create("d", 2, true), false, {"d/", "d/f=1"}},
        {"full directory stays (directory)", {"d/f=1"}, create("d", 1, true), false, {"d/", "d/f=1"}},
        {"directory with missing parent", {}, create("no/new", 1, false), false, {}},
        {"file with missing parent", {}, create("no/new.txt", 2, true), false, {}},
        {"type 0", {}, create("new", 0, true), false, {}},
        {"type 3", {}, create("new", 3, true), false, {}},
    });
}

TEST_F(Entries, CreateOverAReadOnlyFileFails)
{
    write_file(at("ro.txt"), "guarded");
    make_read_only("ro.txt");
    ASSERT_TRUE(initialize());
    EXPECT_FALSE(manager().Create("ro.txt", 2, true));
    // The content is compared as well as the result, since a call that emptied the file before it
    // failed would also return false.
    EXPECT_EQ("guarded", read_file(at("ro.txt")));
}

TEST_F(Entries, CopyFile)
{
    auto copy = [](const char* source, const char* target) {
        return [=](storage::IManager& m) { return m.CopyFile(source, target); };
    };
    // CopyFile takes no overwrite flag, so a target that exists in whatever form is refused, also
    // when "./a" spells the source itself. The tree afterwards shows that a failed copy leaves no
    // new entry behind.
    run_cases({
        {"to a free name", {"a=alpha"}, copy("a", "b"), true, {"a=alpha", "b=alpha"}},
        {"into a subdirectory with backslash", {"a=alpha", "d/"}, copy("a", "d\\a"), true, {"a=alpha", "d/", "d/a=alpha"}},
        {"onto an existing file", {"a=alpha", "b=beta"}, copy("a", "b"), false, {"a=alpha", "b=beta"}},
        {"onto itself", {"a=alpha"}, copy("a", "./a"), false, {"a=alpha"}},
        {"onto an existing directory", {"a=alpha", "d/"}, copy("a", "d"), false, {"a=alpha", "d/"}},
        {"a directory", {"d/", "d/f=1"}, copy("d", "e"), false, {"d/", "d/f=1"}},
        {"a missing source", {}, copy("missing", "b"), false, {}},
        {"into a missing directory", {"a=alpha"}, copy("a", "no/b"), false, {"a=alpha"}},
        {"an empty file", {"a="}, copy("a", "b"), true, {"a=", "b="}},
    });
}

TEST_F(Entries, CopyFileCopiesEveryByte)
{
    std::string content;
    // The product wraps as unsigned arithmetic does, and the cast keeps the low eight bits: byte 1
    // is 7919 >> 3 = 989, which leaves 221. Neighbouring bytes differ, so a lost or shifted byte
    // shows.
    for (std::uint32_t i = 0; i < 3 * 1024 * 1024; ++i)
        content += static_cast<char>((i * 7919u) >> 3);
    write_file(at("big.bin"), content);
    ASSERT_TRUE(initialize());
    ASSERT_TRUE(manager().CopyFile("big.bin", "copy.bin"));
    // The strings are compared inside EXPECT_TRUE because EXPECT_EQ would print both 3 MiB texts
    // on a mismatch.
    EXPECT_TRUE(read_file(at("copy.bin")) == content);
}

TEST_F(Entries, CopyFileOfAFifoTouchesNoTarget)
{
    // Nothing opens this fifo for writing, so a plain blocking open for reading would hang the
    // test instead of failing it. The source's kind has to be known before its bytes are asked
    // for.
    ASSERT_TRUE(run("mkfifo " + shell_quoted(at("fifo"))));
    ASSERT_TRUE(initialize());
    EXPECT_FALSE(manager().CopyFile("fifo", "copy"));
    EXPECT_FALSE(sfs::exists(at("copy")));
}

TEST_F(Entries, CopyFileDoesNotWriteThroughALink)
{
    write_file(at("a"), "alpha");
    sfs::create_symlink(box.path() / "sentinel.txt", at("link"));
    // A check that follows links would take this name for free, and an open with O_CREAT but
    // without O_EXCL would then create not-there through the link.
    sfs::create_symlink(box.path() / "not-there", at("dangling"));
    ASSERT_TRUE(initialize());
    EXPECT_FALSE(manager().CopyFile("a", "link"));
    EXPECT_FALSE(manager().CopyFile("a", "dangling"));
    EXPECT_FALSE(sfs::exists(box.path() / "not-there"));
}

TEST_F(Entries, Rename)
{
    auto rename = [](const char* source, const char* target) {
        return [=](storage::IManager& m) { return m.Rename(source, target); };
    };
    // The system's own rename replaces an existing file, and a directory may replace an empty one,
    // so the rows that expect false there need a refusal by the manager.
    run_cases({
        {"file to a free name", {"a=alpha"}, rename("a", "b"), true, {"b=alpha"}},
        {"file onto an existing file", {"a=alpha", "b=beta"}, rename("a", "b"), false, {"a=alpha", "b=beta"}},
        {"file onto an existing directory", {"a=alpha", "d/"}, rename("a", "d"), false, {"a=alpha", "d/"}},
        {"directory to a free name", {"d/", "d/f=1"}, rename("d", "e"), true, {"e/", "e/f=1"}},
        {"directory onto an empty directory", {"d/", "d/f=1", "e/"}, rename("d", "e"), false, {"d/", "d/f=1", "e/"}},
        {"directory into itself", {"d/", "d/f=1"}, rename("d", "d/inner"), false, {"d/", "d/f=1"}},
        {"file into a subdirectory with backslash", {"a=alpha", "d/"}, rename("a", "d\\a"), true, {"d/", "d/a=alpha"}},
        {"missing source", {}, rename("a", "b"), false, {}},
        {"into a missing directory", {"a=alpha"}, rename("a", "no/b"), false, {"a=alpha"}},
    });
}

TEST_F(Entries, Remove)
{
    auto remove = [](const char* path) { return [=](storage::IManager& m) { return m.Remove(path); }; };
    // The result says whether the path is gone, not whether something was deleted: a missing path,
    // even below a missing directory, is a success.
    run_cases({
        {"file", {"a=alpha"}, remove("a"), true, {}},
        {"empty directory", {"d/"}, remove("d"), true, {}},
        {"directory holding a file", {"d/f=1"}, remove("d"), false, {"d/", "d/f=1"}},
        {"missing path", {"a=alpha"}, remove("missing"), true, {"a=alpha"}},
        {"below a missing directory", {}, remove("no/such/file"), true, {}},
        {"with backslash", {"d/f=1"}, remove("d\\f"), true, {"d/"}},
    });
}

// The system's unlink asks for write permission on the directory and not on the file, so mode bits
// on the file alone would not stop it.
TEST_F(Entries, RemoveRefusesAReadOnlyFile)
{
    write_file(at("ro.txt"), "guarded");
    make_read_only("ro.txt");
    ASSERT_TRUE(initialize());
    EXPECT_FALSE(manager().Remove("ro.txt"));
    EXPECT_EQ("guarded", read_file(at("ro.txt")));
}

// A file whose full path is longer than the system takes cannot be reached, yet it is
// there: neither removed nor missing, but an error.
TEST_F(Entries, APathTooLongToReachIsAnErrorNotMissing)
{
    // A name of 200 characters fits the usual limit of 255 for one name; it is the depth that
    // makes the path too long. 22 levels of 201 characters and the final "f" give a relative path
    // of 4423, past the limit of 4096.
    const std::string level(200, 'd');
    std::string levels, relative;
    for (int i = 0; i < 22; ++i) {
        levels += " " + level;
        relative += level + "/";
    }
    relative += "f";
    // Built and checked one level at a time by bash (whose cd takes a relative step where
    // the whole path is too long), as no single path may name it.
    auto in_bash = [](const std::string& script) { return run("bash -c " + shell_quoted(script)); };
    // The loop is left open after "do": each use adds its own body and "done". The "|| exit 1" in
    // the bodies keeps a failed step from going on at a shallower level.
    const std::string walk = "cd " + shell_quoted(root.string()) + " && for d in" + levels + "; do ";
    // Declared before the tree is built, so that its destructor also clears a half-built tree when
    // an ASSERT leaves the test early.
    struct cleanup {
        std::string command;
        ~cleanup() { run(command); }
    } remove_deep_tree{"rm -rf " + shell_quoted(at(level))};
    ASSERT_TRUE(in_bash(walk + "mkdir $d && cd $d || exit 1; done && printf data > f"));
    ASSERT_GT(at(relative).size(), 4096u);
    ASSERT_TRUE(initialize());

    storage::file_info info;
    std::memset(&info, 0xab, sizeof info);
    const storage::file_info before = info;
    // For a path that is merely missing, GetFileInfo returns true with the type missing and Remove
    // returns true. False from both is what sets this error apart.
    EXPECT_FALSE(manager().GetFileInfo(relative.c_str(), &info));
    EXPECT_EQ(0, std::memcmp(&before, &info, sizeof info));
    EXPECT_FALSE(manager().Remove(relative.c_str()));
    EXPECT_TRUE(in_bash(walk + "cd $d || exit 1; done && test \"$(cat f)\" = data"));
}

TEST_F(Entries, RemoveTakesALinkAndNotWhatItNames)
{
    // Following dir-link would meet a directory with a file in it and fail, and following dangling
    // would find nothing and report success with the link still there. The snapshot at the end
    // catches the second case, as it must list no link.
    sfs::create_directory(at("dir"));
    write_file(at("dir/f"), "1");
    sfs::create_directory_symlink(at("dir"), at("dir-link"));
    sfs::create_symlink(box.path() / "sentinel.txt", at("file-link"));
    sfs::create_symlink(at("not-there"), at("dangling"));
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(manager().Remove("dir-link"));
    EXPECT_TRUE(manager().Remove("file-link"));
    EXPECT_TRUE(manager().Remove("dangling"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((tree{"dir/", "dir/f=1"}), snapshot(root));
}

}  // namespace storage_test
