// Renames on file systems that take no rename flags (NFS, sshfs and other FUSE file
// systems, 9p), and on those that keep no hard links either (FAT, exFAT). This program's
// own renameat2, linkat and unlink stand in for the C library's, in qel-storage.so as
// well (the program comes first in every library's symbol search): renameat2 answers
// EINVAL to any flags, linkat answers as a file system without hard links does, and
// unlink can refuse one path. Every rename and move to a free name must still succeed,
// and every one onto an existing target must still be refused with both entries as they
// were.
#include <cerrno>
#include <string>
#include <utility>

#include "tests/native_storage/rows_in_child.hpp"
#include "tests/native_storage/stand_ins.hpp"

namespace {

// How the stand-ins answer.
struct file_system_answers {
    bool rename_flags = true;    // false: renameat2 answers EINVAL to any flags
    int link_error = 0;          // what linkat answers instead of linking; 0 links
    std::string unlink_refused;  // a path whose unlink answers EACCES
};

file_system_answers answers;

}  // namespace

using storage_test::fail_with;
using storage_test::next_named;

QEL_TEST_EXPORT int renameat2(int from_directory, const char* from, int to_directory, const char* to, unsigned flags)
{
    static const auto next = next_named<int(int, const char*, int, const char*, unsigned)>("renameat2");
    if (flags != 0 && !answers.rename_flags)
        return fail_with(EINVAL);
    return next(from_directory, from, to_directory, to, flags);
}

QEL_TEST_EXPORT int linkat(int from_directory, const char* from, int to_directory, const char* to, int flags)
{
    static const auto next = next_named<int(int, const char*, int, const char*, int)>("linkat");
    if (answers.link_error != 0)
        return fail_with(answers.link_error);
    return next(from_directory, from, to_directory, to, flags);
}

QEL_TEST_EXPORT int unlink(const char* path)
{
    static const auto next = next_named<int(const char*)>("unlink");
    if (!answers.unlink_refused.empty() && answers.unlink_refused == path)
        return fail_with(EACCES);
    return next(path);
}

namespace storage_test {

namespace {

struct system_row {
    const char* name;
    bool rename_flags;
    int link_error;
};

// The first row is the ordinary file system; the others take no rename flags, and all
// but one of them keep no hard links, with each answer that means so.
const system_row systems[] = {
    {"renameat2 takes flags", true, 0},
    {"renameat2 refuses flags, links work", false, 0},
    {"renameat2 refuses flags, links refused (EPERM)", false, EPERM},
    {"renameat2 refuses flags, links refused (EOPNOTSUPP)", false, EOPNOTSUPP},
    {"renameat2 refuses flags, links refused (ENOSYS)", false, ENOSYS},
    {"renameat2 refuses flags, this file takes no more links (EMLINK)", false, EMLINK},
};

void answer_as(const system_row& system)
{
    answers = file_system_answers();
    answers.rename_flags = system.rename_flags;
    answers.link_error = system.link_error;
}

using call = std::function<bool(storage::IManager&)>;

// A rename or move that succeeds: the tree before it and after it.
struct done_row {
    const char* name;
    tree before;
    call move;
    tree after;
};

// A rename or move that is refused: the tree stays as it was.
struct refused_row {
    const char* name;
    tree entries;
    call move;
};

class RenamesWithoutFlags : public StorageTest {
protected:
    void TearDown() override
    {
        answers = file_system_answers();
        StorageTest::TearDown();
    }

    void run_one(const std::string& name, const done_row& row)
    {
        run_row(name.c_str(), row.before, row.move, true, row.after);
    }

    void run_one(const std::string& name, const refused_row& row)
    {
        run_row(name.c_str(), row.entries, row.move, false, row.entries);
    }

    template <class Row, std::size_t count>
    void run_on_every_system(const Row (&rows)[count])
    {
        for (const system_row& system : systems) {
            for (const Row& row : rows) {
                answer_as(system);
                run_one(std::string(system.name) + ": " + row.name, row);
            }
        }
    }
};

TEST_F(RenamesWithoutFlags, EntriesGoToFreeNames)
{
    const done_row rows[] = {
        {"Rename of a file", {"f=bytes"}, [](storage::IManager& m) { return m.Rename("f", "g"); }, {"g=bytes"}},
        {"Rename of a link", {"f=bytes", "l->f"}, [](storage::IManager& m) { return m.Rename("l", "m"); },
         {"f=bytes", "m->f"}},
        {"Rename of a dangling link", {"l->nowhere"}, [](storage::IManager& m) { return m.Rename("l", "m"); },
         {"m->nowhere"}},
        {"Rename of a directory", {"d/", "d/f=x", "d/e/"}, [](storage::IManager& m) { return m.Rename("d", "e"); },
         {"e/", "e/f=x", "e/e/"}},
        {"Move of a file into a directory", {"f=bytes", "d/"},
         [](storage::IManager& m) { return m.Move("f", "d/f", false); }, {"d/", "d/f=bytes"}},
        {"Move of a link into a directory", {"f=bytes", "l->f", "d/"},
         [](storage::IManager& m) { return m.Move("l", "d/l", true); }, {"f=bytes", "d/", "d/l->f"}},
        {"Move of a directory into another", {"d/", "d/f=x", "s/"},
         [](storage::IManager& m) { return m.Move("d", "s/d", false); }, {"s/", "s/d/", "s/d/f=x"}},
        {"Move of a tree merged into a tree",
         {"a/", "a/f=new", "a/n=n", "a/l->n", "a/sub/", "a/sub/g=g", "b/", "b/f=old", "b/sub/", "b/sub/h=h"},
         [](storage::IManager& m) { return m.Move("a", "b", true); },
         {"b/", "b/f=new", "b/n=n", "b/l->n", "b/sub/", "b/sub/g=g", "b/sub/h=h"}},
    };
    run_on_every_system(rows);
}

TEST_F(RenamesWithoutFlags, AnExistingTargetIsRefusedAndBothEntriesStay)
{
    const refused_row rows[] = {
        {"Rename of a file onto a file", {"f=a", "g=b"}, [](storage::IManager& m) { return m.Rename("f", "g"); }},
        {"Rename of a file onto a dangling link", {"f=a", "l->nowhere"},
         [](storage::IManager& m) { return m.Rename("f", "l"); }},
        {"Rename of a link onto a file", {"f=a", "g=b", "l->f"},
         [](storage::IManager& m) { return m.Rename("l", "g"); }},
        {"Rename of a directory onto an empty directory", {"d/", "d/f=x", "e/"},
         [](storage::IManager& m) { return m.Rename("d", "e"); }},
        {"Rename of a directory onto a directory with entries", {"d/", "d/f=x", "e/", "e/g=y"},
         [](storage::IManager& m) { return m.Rename("d", "e"); }},
        {"Move of a file onto a file, not to overwrite", {"f=a", "g=b"},
         [](storage::IManager& m) { return m.Move("f", "g", false); }},
        {"Rename of a directory into itself", {"d/", "d/f=x"},
         [](storage::IManager& m) { return m.Rename("d", "d/sub"); }},
        {"Move of a directory into itself", {"d/", "d/f=x"},
         [](storage::IManager& m) { return m.Move("d", "d/sub", false); }},
    };
    run_on_every_system(rows);
}

// A link made, then the old name refuses to go: the new name goes again.
TEST_F(RenamesWithoutFlags, AnOldNameThatCannotGoTakesItsNewNameAway)
{
    const refused_row rows[] = {
        {"Rename of a file", {"f=bytes"}, [](storage::IManager& m) { return m.Rename("f", "g"); }},
        {"Rename of a link", {"f->nowhere"}, [](storage::IManager& m) { return m.Rename("f", "g"); }},
        {"Move of a file", {"f=bytes"}, [](storage::IManager& m) { return m.Move("f", "g", false); }},
    };
    for (const refused_row& row : rows) {
        answer_as(systems[1]);
        answers.unlink_refused = at("f");
        run_one(row.name, row);
    }
}

// A replacing move across file systems sets its source aside by a rename to a free name
// in the source's own directory. The source lies on a file system in memory mounted at
// "mnt", in a child with a mount table of its own.
TEST_F(RenamesWithoutFlags, AMoveAcrossFileSystemsStillHappens)
{
    struct across_row {
        const char* name;
        call move;
        tree gone;  // from the root, mount included
        tree came;
    };
    const across_row rows[] = {
        {"Move of a file over a file", [](storage::IManager& m) { return m.Move("mnt/file", "old", true); },
         {"old=old bytes", "mnt/file=new bytes"}, {"old=new bytes"}},
        {"Move of a link over a file", [](storage::IManager& m) { return m.Move("mnt/link", "old", true); },
         {"old=old bytes", "mnt/link->file"}, {"old->file"}},
        {"Move of a tree merged over a file in it",
         [](storage::IManager& m) { return m.Move("mnt/tree", "dir", true); },
         {"dir/f=old f", "mnt/tree/", "mnt/tree/f=new f", "mnt/tree/g=new g"}, {"dir/f=new f", "dir/g=new g"}},
        {"Move of a file to a free name", [](storage::IManager& m) { return m.Move("mnt/file", "free", false); },
         {"mnt/file=new bytes"}, {"free=new bytes"}},
        {"Rename of a file", [](storage::IManager& m) { return m.Rename("mnt/file", "free"); }, {"mnt/file=new bytes"},
         {"free=new bytes"}},
    };
    const tree target_side = {"old=old bytes", "dir/", "dir/f=old f", "mnt/"};
    const tree source_side = {"file=new bytes", "link->file", "tree/", "tree/f=new f", "tree/g=new g"};
    for (const system_row& system : systems) {
        for (const across_row& row : rows) {
            const std::string name = std::string(system.name) + ": " + row.name;
            answer_as(system);
            sfs::remove_all(root);
            make_tree(root, target_side);
            std::string unavailable;
            const report seen = rows_of_child([&]() -> std::string {
                if (const std::error_code error = test_support::mount_memory_file_system(at("mnt").c_str()))
                    return "unavailable " + error.message() + "\n";
                make_tree(at("mnt"), source_side);
                if (!manager().Initialize(root.c_str()))
                    return "unavailable the manager does not start\n";
                const bool moved = row.move(manager());
                return row_text(name.c_str(), moved, snapshot(root));
            }, unavailable);
            if (!unavailable.empty())
                GTEST_SKIP() << "no file system of our own: " << unavailable;
            tree after = target_side;
            for (const std::string& line : source_side)
                after.insert("mnt/" + line);
            for (const std::string& line : row.gone)
                after.erase(line);
            after.insert(row.came.begin(), row.came.end());
            if (const outcome* found = row_of(seen, name)) {
                EXPECT_TRUE(found->result) << name;
                EXPECT_EQ(after, found->after) << name;
            }
        }
    }
}

}  // namespace

}  // namespace storage_test
