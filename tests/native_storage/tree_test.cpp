// Move and Copy of files and whole trees: each row lays out a tree, makes one call and
// compares the result and the whole tree afterwards.
#include <algorithm>
#include <thread>
#include <vector>

#include "tests/native_storage/storage_fixture.hpp"

namespace storage_test {

namespace {

// Chooses which manager call a table runs, so that Move and Copy share one row type and one
// runner.
enum class operation { move, copy };

// One row of a table. In a tree, "d/" stands for a directory, "a=1" for a file with its contents
// and "l->x" for a symbolic link with the text it holds. Paths are given relative to the root.
struct case_ {
    const char* name;
    tree before;
    const char* source;
    const char* target;
    // Needed only where a file or link would be replaced: merging into a directory that exists
    // works with false, as long as no file names clash.
    bool overwrite;
    bool result;
    // The whole tree, compared for failing rows too, so a refused call that had changed something
    // would show.
    tree after;
};

class Tree : public StorageTest {
protected:
    // Hands each row to run_row with a lambda that makes the one call under test. The manager
    // comes in as the lambda's argument, so a row depends on nothing but what run_row sets up for
    // it.
    void run_cases(operation op, const std::vector<case_>& cases)
    {
        for (const case_& row : cases)
            run_row(row.name, row.before, [&](storage::IManager& m) {
                return op == operation::move ? m.Move(row.source, row.target, row.overwrite)
                                             : m.Copy(row.source, row.target, row.overwrite);
            }, row.result, row.after);
    }
};

// A tree of files and subdirectories, and the same tree below another name.
const tree sample = {"src/", "src/a=alpha", "src/b=beta", "src/sub/", "src/sub/c=gamma", "src/sub/deeper/",
                     "src/sub/deeper/d=delta", "src/empty/"};

// Gives the tree with a leading from replaced by to in each line, and other lines unchanged: with
// "src" and "dst", "src/sub/c=gamma" becomes "dst/sub/c=gamma". The match is on plain characters,
// not on path parts, so "src2/" would become "dst2/" as well.
tree renamed(const tree& lines, const std::string& from, const std::string& to)
{
    tree result;
    // Searching backwards from position 0 can match only at the very start, so a name that merely
    // contains from further in is left alone.
    for (const std::string& line : lines)
        result.insert(line.rfind(from, 0) == 0 ? to + line.substr(from.size()) : line);
    return result;
}

// Takes a by value and adds to that copy, so constants such as sample stay as they are for the
// rows after.
tree joined(tree a, const tree& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

}  // namespace

// Equal paths succeed before anything is looked up, even when nothing is there, and a backslash in
// an argument counts as a slash. A directory moved onto a directory is merged into it; a file and
// a directory never replace each other, whatever the flag says. A missing parent of the target is
// not created.
TEST_F(Tree, Move)
{
    // Rows that fail on a clash inside a tree have a single entry at the top of the source, so
    // their outcome does not depend on the order of the walk. In the merge rows the after tree
    // starts from the renamed sample and adds just what the target alone had, such as
    // dst/sub/own=mine.
    run_cases(operation::move, {
        {"equal paths", {"a=1"}, "a", "a", false, true, {"a=1"}},
        {"equal but for the separator", {"d/", "d/a=1"}, "d/a", "d\\a", false, true, {"d/", "d/a=1"}},
        {"equal and missing", {}, "none", "none", false, true, {}},
        {"file to a free name", {"a=1"}, "a", "b", false, true, {"b=1"}},
        {"file into a directory with backslash", {"a=1", "d/"}, "a", "d\\a", false, true, {"d/", "d/a=1"}},
        {"file onto a file", {"a=1", "b=2"}, "a", "b", false, false, {"a=1", "b=2"}},
        {"file over a file", {"a=1", "b=2"}, "a", "b", true, true, {"b=1"}},
        {"file onto a directory", {"a=1", "d/"}, "a", "d", false, false, {"a=1", "d/"}},
        {"file over a directory", {"a=1", "d/"}, "a", "d", true, false, {"a=1", "d/"}},
        {"tree to a free name", sample, "src", "dst", false, true, renamed(sample, "src", "dst")},
        {"tree into a missing directory", sample, "src", "no/dst", false, false, sample},
        {"tree merged into a directory",
         joined(sample, {"dst/", "dst/sub/", "dst/sub/own=mine", "dst/other/"}), "src", "dst", false, true,
         joined(renamed(sample, "src", "dst"), {"dst/sub/own=mine", "dst/other/"})},
        {"tree merged over files", joined(sample, {"dst/", "dst/a=old", "dst/sub/", "dst/sub/c=old"}), "src", "dst",
         true, true, renamed(sample, "src", "dst")},
        {"directory onto a file", {"d/", "d/f=1", "x=2"}, "d", "x", true, false, {"d/", "d/f=1", "x=2"}},
        {"missing source onto a file", {"x=2"}, "none", "x", true, false, {"x=2"}},
        {"missing source onto a directory", {"x/"}, "none", "x", true, false, {"x/"}},
        {"missing source onto nothing", {}, "none", "x", true, false, {}},
        {"file in the tree onto a directory", {"s/", "s/x=1", "t/", "t/x/"}, "s", "t", true, false,
         {"s/", "s/x=1", "t/", "t/x/"}},
        {"directory in the tree onto a file", {"s/", "s/x/", "s/x/f=1", "t/", "t/x=2"}, "s", "t", true, false,
         {"s/", "s/x/", "s/x/f=1", "t/", "t/x=2"}},
        {"directory into itself", {"d/", "d/f=1"}, "d", "d/inner", false, false, {"d/", "d/f=1"}},
        {"root into a subdirectory", {"d/", "d/f=1"}, "", "d/inner", false, false, {"d/", "d/f=1"}},
        // One file or directory under two spellings: whatever the flag says, nothing is lost.
        {"file over itself with a dot", {"a=1"}, "a", "./a", true, true, {"a=1"}},
        {"file over itself with a doubled slash", {"d/", "d/a=1"}, "d/a", "d//a", true, true, {"d/", "d/a=1"}},
        {"file onto itself without overwrite", {"a=1"}, "a", "./a", false, false, {"a=1"}},
        {"directory onto itself with a dot", {"d/", "d/f=1"}, "d", "d/.", true, true, {"d/", "d/f=1"}},
        {"empty directory onto itself", {"d/"}, "./d", "d", false, true, {"d/"}},
        // A backslash in a name found by the walk is part of the name, not a way up.
        {"names keep their backslashes", {"s/", "s/..\\sentinel.txt=evil"}, "s", "", true, true,
         {"..\\sentinel.txt=evil"}},
    });
}

// The rules are those of Move except that the source stays, so the after tree of a successful row
// is the source joined with its renamed twin.
TEST_F(Tree, Copy)
{
    // A copy into its own subtree would keep meeting what it has just written, so it is refused
    // both for a missing target and for src/sub, which exists, and before anything is created.
    // Where files are replaced, the expected tree is built from the plain sample, so a leftover
    // dst/a=old would fail the row.
    run_cases(operation::copy, {
        {"equal paths", {"a=1"}, "a", "a", false, true, {"a=1"}},
        {"equal but for the separator", {"d/", "d/a=1"}, "d\\a", "d/a", true, true, {"d/", "d/a=1"}},
        {"file to a free name", {"a=1"}, "a", "b", false, true, {"a=1", "b=1"}},
        {"file onto a file", {"a=1", "b=2"}, "a", "b", false, false, {"a=1", "b=2"}},
        {"file over a file", {"a=1", "b=2"}, "a", "b", true, true, {"a=1", "b=1"}},
        {"file onto a directory", {"a=1", "d/"}, "a", "d", false, false, {"a=1", "d/"}},
        {"file over a directory", {"a=1", "d/"}, "a", "d", true, false, {"a=1", "d/"}},
        {"files into a directory", {"s/", "s/a=1", "s/b=2", "t/"}, "s", "t", false, true,
         {"s/", "s/a=1", "s/b=2", "t/", "t/a=1", "t/b=2"}},
        {"tree to a free name", sample, "src", "dst", false, true, joined(sample, renamed(sample, "src", "dst"))},
        {"tree into a missing directory", sample, "src", "no/dst", false, false, sample},
        {"tree merged into a directory", joined(sample, {"dst/", "dst/sub/", "dst/sub/own=mine"}), "src", "dst",
         false, true, joined(joined(sample, renamed(sample, "src", "dst")), {"dst/sub/own=mine"})},
        {"tree merged over files", joined(sample, {"dst/", "dst/a=old", "dst/sub/", "dst/sub/c=old"}), "src", "dst",
         true, true, joined(sample, renamed(sample, "src", "dst"))},
        {"directory onto a file", {"d/", "d/f=1", "x=2"}, "d", "x", true, false, {"d/", "d/f=1", "x=2"}},
        {"missing source onto a file", {"x=2"}, "none", "x", true, false, {"x=2"}},
        {"missing source onto nothing", {}, "none", "x", true, false, {}},
        {"tree into itself, missing target", sample, "src", "src/copy", false, false, sample},
        {"tree into itself, deeper", sample, "src", "src/sub/copy", true, false, sample},
        {"tree into its own subdirectory", sample, "src", "src/sub", true, false, sample},
        {"root into a subdirectory", sample, "", "src/copy", true, false, sample},
        {"file over itself with a dot", {"a=1"}, "a", "./a", true, true, {"a=1"}},
        {"file over itself with a doubled slash", {"d/", "d/a=1"}, "d/a", "d//a", true, true, {"d/", "d/a=1"}},
        {"directory onto itself with a dot", {"d/", "d/f=1"}, "d", "./d", true, true, {"d/", "d/f=1"}},
        {"names keep their backslashes", {"s/", "s/..\\sentinel.txt=evil"}, "s", "", true, true,
         {"s/", "s/..\\sentinel.txt=evil", "..\\sentinel.txt=evil"}},
    });
}

// A symbolic link is an entry of its own wherever it stands, as with mv and cp -r: never
// followed into what it names, which (outside the root here) stays byte for byte.
// Links below the root's s/ and t/ reach outside as ../../outside, from the root as
// ../outside.
TEST_F(Tree, MoveNeverFollowsALink)
{
    // The name out is a link in the source and a real directory in the target. The pair is refused
    // even with overwrite, so this tree serves as both before and after.
    const tree out_link = {"s/", "s/out->../../outside", "t/", "t/out/"};
    // The reverse: out is a real directory in the source and a link in the target. If the link
    // were followed, inner.txt and deeper/ would land in the outside directory.
    const tree into_link = {"s/", "s/out/", "s/out/inner.txt=evil", "s/out/deeper/", "t/", "t/out->../../outside"};
    // A link moves with its text unchanged, even a dangling one or one that names its own
    // directory, where following would never end. A link is not moved onto the file it names: with
    // l->f that would destroy the only contents and leave f->f, a link to itself. A file moved
    // over a link replaces the link and writes nothing through it.
    run_cases(operation::move, {
        {"link in the source onto a directory", out_link, "s", "t", true, false, out_link},
        {"link in the source to a free name", {"s/", "s/out->../../outside", "t/"}, "s", "t", false, true,
         {"t/", "t/out->../../outside"}},
        {"link to a directory in the target", into_link, "s", "t", true, false, into_link},
        {"link to a file in the target is replaced", {"s/", "s/f=new", "t/", "t/f->../../sentinel.txt"}, "s", "t",
         true, true, {"t/", "t/f=new"}},
        {"link as the source onto a directory", {"l->../outside", "t/"}, "l", "t", true, false,
         {"l->../outside", "t/"}},
        {"link as the source to a free name", {"l->../outside"}, "l", "m", false, true, {"m->../outside"}},
        {"link over a file", {"l->../outside", "f=1"}, "l", "f", true, true, {"f->../outside"}},
        {"link onto a file without overwrite", {"l->x", "f=1"}, "l", "f", false, false, {"l->x", "f=1"}},
        {"file over a link", {"f=1", "l->../sentinel.txt"}, "f", "l", true, true, {"l=1"}},
        {"link onto the file it names", {"l->f", "f=1"}, "l", "f", true, false, {"l->f", "f=1"}},
        {"link in the tree onto the file it names", {"s/", "s/a->../t/a", "t/", "t/a=1"}, "s", "t", true, false,
         {"s/", "s/a->../t/a", "t/", "t/a=1"}},
        {"loop and dangling link merged", {"s/", "s/loop->.", "s/gone->nowhere", "s/f=1", "t/"}, "s", "t", false,
         true, {"t/", "t/loop->.", "t/gone->nowhere", "t/f=1"}},
    });
}

// The same clashes for Copy, where following a link would also read from outside the root and not
// just write there.
TEST_F(Tree, CopyNeverFollowsALink)
{
    const tree out_link = {"s/", "s/out->../../outside", "t/", "t/out/"};
    const tree into_link = {"s/", "s/out/", "s/out/inner.txt=evil", "s/out/deeper/", "t/", "t/out->../../outside"};
    // The link up->.. leads to the root, which holds the target t/ itself, so a copy that followed
    // it would run into its own output. Each link must arrive as a link with the same text, and
    // the source links must still stand.
    run_cases(operation::copy, {
        {"link in the source onto a directory", out_link, "s", "t", true, false, out_link},
        {"link in the source to a free name", {"s/", "s/out->../../outside"}, "s", "t", false, true,
         {"s/", "s/out->../../outside", "t/", "t/out->../../outside"}},
        {"link to a directory in the target", into_link, "s", "t", true, false, into_link},
        {"link to a file in the target is replaced", {"s/", "s/f=new", "t/", "t/f->../../sentinel.txt"}, "s", "t",
         true, true, {"s/", "s/f=new", "t/", "t/f=new"}},
        {"link as the source onto a directory", {"l->../outside", "t/"}, "l", "t", true, false,
         {"l->../outside", "t/"}},
        {"link as the source to a free name", {"l->../outside"}, "l", "m", false, true,
         {"l->../outside", "m->../outside"}},
        {"link over a file", {"l->../outside", "f=1"}, "l", "f", true, true, {"l->../outside", "f->../outside"}},
        {"file over a link", {"f=1", "l->../sentinel.txt"}, "f", "l", true, true, {"f=1", "l=1"}},
        {"link onto the file it names", {"l->f", "f=1"}, "l", "f", true, false, {"l->f", "f=1"}},
        {"loop and dangling link", {"s/", "s/loop->.", "s/up->..", "s/gone->nowhere", "s/f=1"}, "s", "t", false,
         true, {"s/", "s/loop->.", "s/up->..", "s/gone->nowhere", "s/f=1", "t/", "t/loop->.", "t/up->..",
                "t/gone->nowhere", "t/f=1"}},
    });
}

// A file that nobody may write is not replaced, also when the process may (root), as
// Windows refuses to replace a read-only file.
TEST_F(Tree, ReadOnlyTargetsAreNotReplaced)
{
    // Hides the wider row type above inside this test: the flag, the result and both trees are the
    // same for each row here.
    const struct case_ {
        const char* name;
        const char* source;
        const char* target;
    } cases[] = {{"file over a read-only file", "a", "ro"}, {"tree merged over a read-only file", "s", "t"}};
    for (operation op : {operation::move, operation::copy})
        for (const case_& row : cases) {
            const std::string name = std::string(op == operation::move ? "Move: " : "Copy: ") + row.name;
            // A round that wrongly replaced a file must not spoil the next, so the whole root is
            // built again each time.
            sfs::remove_all(root);
            // The name ro is met twice: directly as a target at the top, and by the walk when s is
            // merged into t.
            make_tree(root, {"a=new", "ro=guarded", "s/", "s/ro=new", "t/", "t/ro=guarded"});
            // The mode is changed after make_tree has written the contents.
            make_read_only("ro");
            make_read_only("t/ro");
            // A manager for this round alone, initialized on the root that has just been rebuilt.
            loaded_storage fresh;
            ASSERT_TRUE(fresh.manager->Initialize(root.c_str()));
            // Overwrite is true, so the refusal can come only from the file's mode and not from
            // the flag.
            EXPECT_FALSE(op == operation::move ? fresh.manager->Move(row.source, row.target, true)
                                               : fresh.manager->Copy(row.source, row.target, true))
                << name;
            // The source must be whole too: a refused Move may not have removed it.
            EXPECT_EQ((tree{"a=new", "ro=guarded", "s/", "s/ro=new", "t/", "t/ro=guarded"}), snapshot(root)) << name;
        }
}

// Both calls answer true for two names of one file, yet neither name goes away. This is how POSIX
// rename treats such a pair, and the copy must not truncate the file it is reading from.
TEST_F(Tree, HardLinksAreOneFile)
{
    for (bool copy : {false, true}) {
        sfs::remove_all(root);
        // The removal took the root directory itself, and write_file needs it back.
        sfs::create_directory(root);
        write_file(at("a"), "shared");
        sfs::create_hard_link(at("a"), at("b"));
        // Both rounds use the fixture's one manager, so in the second it is enough that it is
        // already initialized.
        ASSERT_TRUE(initialize() || manager().IsInitialized());
        EXPECT_TRUE(copy ? manager().Copy("a", "b", true) : manager().Move("a", "b", true));
        EXPECT_EQ("shared", read_file(at("b")));
        // Still two links: b was not replaced by a separate file, and Move did not remove a.
        EXPECT_EQ(2u, sfs::hard_link_count(at("b")));
    }
}

TEST_F(Tree, CopiedTreeIsTheSameByteForByte)
{
    // Three MiB in which a block that is lost, doubled or swapped with a near one shows. The
    // factor 131 is odd, so 256 bytes in a row run through all byte values, and the shifted term
    // moves the pattern by one every 2048 bytes: byte 0 is 0 and byte 2048 is 1. The largest
    // product, about 412 million, still fits an int.
    std::string content;
    for (int i = 0; i < 3 * 1024 * 1024; ++i)
        content += static_cast<char>(i * 131 + (i >> 11));
    make_tree(root, {"src/"});
    for (int d = 0; d < 5; ++d) {
        const std::string dir = "src/level" + std::to_string(d);
        sfs::create_directories(at(dir + "/inner"));
        // Sizes go from 0 bytes for f0 to 77881 for f19, which starts at offset 18943. A step of
        // 4099 keeps the sizes after 0 off multiples of 4096.
        for (int f = 0; f < 20; ++f)
            write_file(at(dir + "/inner/f" + std::to_string(f)),
                       content.substr(static_cast<std::size_t>(f * 997), static_cast<std::size_t>(f * 4099)));
    }
    // One file far larger than the rest, for a copy that has to go on over many blocks.
    write_file(at("src/big"), content);
    ASSERT_TRUE(initialize());
    ASSERT_TRUE(manager().Copy("src", "dst", false));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print megabytes of contents.
    EXPECT_TRUE(snapshot(at("src")) == snapshot(at("dst")));
}

// The walk's order is the directory's own: entries before the clash are moved, the
// rest stay, and the source directory stays.
TEST_F(Tree, MergeStopsAtTheFirstClash)
{
    for (operation op : {operation::move, operation::copy}) {
        sfs::remove_all(root);
        // Only 3 is in both directories, so it is the one clash, wherever the directory's order
        // puts it.
        make_tree(root, {"s/", "s/1=a", "s/2=b", "s/3=c", "s/4=d", "s/5=e", "t/", "t/3=old"});
        // The order is read before the call, since a Move takes entries out of s as it goes.
        std::vector<std::string> order;
        for (const auto& entry : sfs::directory_iterator(at("s")))
            order.push_back(entry.path().filename().string());
        loaded_storage fresh;
        ASSERT_TRUE(fresh.manager->Initialize(root.c_str()));
        EXPECT_FALSE(op == operation::move ? fresh.manager->Move("s", "t", false) : fresh.manager->Copy("s", "t", false));

        // What holds in any order: both directories and the old file. The loop adds the rest.
        tree expected = {"s/", "t/", "t/3=old"};
        bool before_clash = true;
        for (const std::string& name : order) {
            // Name 1 has the contents a, and name 3 has c.
            const std::string content(1, static_cast<char>('a' + (name[0] - '1')));
            if (name == "3")
                before_clash = false;
            // For an order of 4 1 3 5 2, the target gains t/4=d and t/1=a and nothing more.
            if (before_clash && name != "3")
                expected.insert("t/" + name + "=" + content);
            // A copy keeps all five in the source. A move keeps those from the clash on, in the
            // same order 3, 5 and 2, with the clashing file itself among them.
            if (op == operation::copy || !before_clash)
                expected.insert("s/" + name + "=" + content);
        }
        EXPECT_EQ(expected, snapshot(root)) << (op == operation::move ? "Move" : "Copy");
    }
}

// A copy that fails midway (here: the file size limit) leaves no partial file: a new
// target is not there, a replaced target keeps its old contents, and no temporary file
// is left beside it.
TEST_F(Tree, FailedCopyLeavesNoPartialTarget)
{
    // One MiB, sixteen times the limit set below, so each copy gets well under way before it
    // fails.
    const std::string big(1024 * 1024, 'n');
    make_tree(root, {"big=" + big, "old=old contents", "s/", "s/big=" + big});
    ASSERT_TRUE(initialize());
    // Set only after the tree is laid out: under the limit make_tree could not write the big files
    // either.
    file_size_limit limit(65536);
    ASSERT_TRUE(limit.active);
    // Three ways to a failed write: a new target, a replaced one and a file inside a tree. The
    // answers are kept and checked once the limit is gone, so the checks themselves do not run
    // under it.
    const bool copied = manager().CopyFile("big", "new");
    const bool replaced = manager().Copy("big", "old", true);
    const bool tree_copied = manager().Copy("s", "t", false);
    limit.lift();
    ASSERT_FALSE(limit.active);
    EXPECT_FALSE(copied);
    EXPECT_FALSE(replaced);
    EXPECT_FALSE(tree_copied);
    // The directory t/ is there: the tree copy had made it before its file failed, and it is not
    // taken back. There is no new and no t/big, and old keeps its contents.
    EXPECT_EQ((tree{"big=" + big, "old=old contents", "s/", "s/big=" + big, "t/"}), snapshot(root));
}

// A file system of its own (tmpfs) reached through a link: a file moves by copy and
// removal, a directory does not move.
TEST_F(Tree, MovesAcrossFileSystems)
{
    // Needs two device numbers that differ, which stat prints with %d. On one file system a plain
    // rename would do and the test would prove nothing.
    if (!sfs::is_directory("/dev/shm") ||
        !run("test \"$(stat -c %d /dev/shm)\" != \"$(stat -c %d " + shell_quoted(root.string()) + ")\""))
        GTEST_SKIP() << "no second file system at /dev/shm";
    const test_support::temp_dir in_memory("qel-storage-", "/dev/shm");
    const sfs::path& other = in_memory.path();
    // A link on the way to a target is followed, unlike a link that is itself the source or
    // target.
    sfs::create_directory_symlink(other, at("elsewhere"));
    make_tree(root, {"a=alpha", "b=beta", "c=gamma", "d/", "d/f=1"});
    // Gives the Move of c a file to replace on the other side.
    write_file((other / "c").string(), "old");
    ASSERT_TRUE(initialize());

    EXPECT_TRUE(manager().Rename("a", "elsewhere/a"));
    EXPECT_TRUE(manager().Move("b", "elsewhere/b", false));
    EXPECT_TRUE(manager().Move("c", "elsewhere/c", true));
    // Both calls refuse the directory, as rename does between file systems, and neither falls back
    // on copying.
    EXPECT_FALSE(manager().Rename("d", "elsewhere/d"));
    EXPECT_FALSE(manager().Move("d", "elsewhere/d", true));
    // Runs with overwrite false, so it would fail if one of the refused moves had left d/f behind.
    EXPECT_TRUE(manager().Copy("d", "elsewhere/d", false));

    // The snapshot lists the link as an entry and does not go through it, so the other side is
    // compared on its own.
    EXPECT_EQ((tree{"d/", "d/f=1", "elsewhere->" + other.string()}), snapshot(root));
    EXPECT_EQ((tree{"a=alpha", "b=beta", "c=gamma", "d/", "d/f=1"}), snapshot(other));
}

// One manager serves many threads at once, each in a tree of its own.
TEST_F(Tree, ThreadsWorkSideBySide)
{
    ASSERT_TRUE(initialize());
    constexpr int threads = 8;
    for (int t = 0; t < threads; ++t)
        make_tree(root / ("t" + std::to_string(t)), sample);
    // Each thread writes only its own element. With int these are separate objects, which the
    // packed bits of a vector<bool> would not be.
    std::vector<int> failures(threads, 0);
    std::vector<std::thread> workers;
    // The loop variable t is captured by value, as it changes while the threads run. What is
    // captured by reference lives until after the joins.
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            const std::string top = "t" + std::to_string(t);
            // From the second round on, moved is already there, so Move merges over its files and
            // needs overwrite. The copy is gone after each Move, so the next Copy again finds a
            // free name.
            for (int round = 0; round < 20; ++round) {
                // Each call that fails adds one, and the checks are left to the main thread.
                failures[t] += !manager().Copy((top + "/src").c_str(), (top + "/copy").c_str(), true);
                failures[t] += !manager().Move((top + "/copy").c_str(), (top + "/moved").c_str(), true);
                storage::file_info info;
                void* handle = manager().FindFirst((top + "/moved").c_str(), &info);
                failures[t] += handle == nullptr;
                // The search is walked to its end, so that listings overlap with the other
                // threads' changes.
                while (handle && manager().FindNext(handle, &info)) {
                }
                failures[t] += handle && !manager().FindClose(handle);
            }
        });
    // All counts are read only after the joins, which also make the threads' writes visible here.
    for (std::thread& worker : workers)
        worker.join();
    for (int t = 0; t < threads; ++t) {
        EXPECT_EQ(0, failures[t]) << "thread " << t;
        // After the last round src is untouched, copy is gone and moved holds one whole tree.
        EXPECT_EQ(joined(sample, renamed(sample, "src", "moved")), snapshot(root / ("t" + std::to_string(t))));
    }
}

}  // namespace storage_test
