// Moves across file systems: the source lies on a file system in memory mounted inside
// the root, in a child with a mount table of its own. A move that cannot remove its
// source (the file system made read-only, which stops root as well), or whose copy cannot
// take the target's place (the target pinned as a mount point), fails and leaves every
// entry, an old target above all, as it was. A move that succeeds keeps what mv keeps.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "tests/native_storage/rows_in_child.hpp"
#include "tests/native_storage/unprivileged_child.hpp"

namespace storage_test {

namespace {

struct move_row {
    const char* name;
    std::function<bool(storage::IManager&)> call;
};

const move_row refused_moves[] = {
    {"a file over a file", [](storage::IManager& m) { return m.Move("mnt/file", "old", true); }},
    {"a link over a file", [](storage::IManager& m) { return m.Move("mnt/link", "old", true); }},
    {"a tree merged over a file in it", [](storage::IManager& m) { return m.Move("mnt/tree", "dir", true); }},
    {"a file to a free name", [](storage::IManager& m) { return m.Move("mnt/file", "free", false); }},
    {"a file renamed to a free name", [](storage::IManager& m) { return m.Rename("mnt/file", "free"); }},
};

const tree target_side = {"old=old bytes", "dir/", "dir/f=old f", "mnt/"};
const tree source_side = {"file=new bytes", "link->file", "tree/", "tree/f=new f"};

// The child's side of a table: a file system in memory at source_top, laid out with
// source_side; prepare makes it ready (a read-only remount, a pinned target) and answers
// its error. Then each row runs on the manager.
std::string run_rows(const sfs::path& root, storage::IManager& manager, const std::string& source_top,
                     const std::function<std::error_code()>& prepare, const move_row* rows, std::size_t count)
{
    std::error_code error = test_support::mount_memory_file_system(source_top.c_str());
    if (!error) {
        make_tree(source_top, source_side);
        error = prepare();
    }
    if (error)
        return "unavailable " + error.message() + "\n";
    if (!manager.Initialize(root.c_str()))
        return "unavailable the manager does not start\n";
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += row_text(rows[i].name, rows[i].call(manager), snapshot(root));
    return text;
}

// Every row failed and left the root as it was: the target side and the source side in
// the mount.
void expect_all_refused(const report& rows, const move_row* table, std::size_t count, const char* top)
{
    tree before = target_side;
    for (const std::string& line : source_side)
        before.insert(std::string(top) + "/" + line);
    for (std::size_t i = 0; i < count; ++i) {
        const outcome* found = row_of(rows, table[i].name);
        if (!found)
            continue;
        EXPECT_FALSE(found->result) << table[i].name;
        EXPECT_EQ(before, found->after) << table[i].name;
    }
}

using MoveAcrossMounts = StorageTest;

TEST_F(MoveAcrossMounts, AMoveThatCannotRemoveItsSourceKeepsTheOldTarget)
{
    make_tree(root, target_side);
    const std::string source_top = at("mnt");
    std::string unavailable;
    const report rows = rows_of_child([&] {
        return run_rows(root, manager(), source_top, [&] { return test_support::remount_read_only(source_top.c_str()); },
                        refused_moves, std::size(refused_moves));
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no read-only file system of our own: " << unavailable;
    expect_all_refused(rows, refused_moves, std::size(refused_moves), "mnt");
    EXPECT_EQ(target_side, snapshot(root)) << "the mount ended with the child";
}

TEST_F(MoveAcrossMounts, AMoveWhoseCopyCannotTakeTheTargetsPlacePutsTheSourceBack)
{
    const move_row moves[] = {
        {"a file over a file", [](storage::IManager& m) { return m.Move("mnt/file", "old", true); }},
        {"a link over a file", [](storage::IManager& m) { return m.Move("mnt/link", "old", true); }},
        {"a tree merged over a file in it", [](storage::IManager& m) { return m.Move("mnt/tree", "dir", true); }},
    };
    make_tree(root, target_side);
    const std::string source_top = at("mnt");
    std::string unavailable;
    const report rows = rows_of_child([&] {
        return run_rows(root, manager(), source_top, [&] {
            std::error_code error = test_support::pin_file(at("old").c_str());
            return error ? error : test_support::pin_file(at("dir/f").c_str());
        }, moves, std::size(moves));
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no file system of our own: " << unavailable;
    expect_all_refused(rows, moves, std::size(moves), "mnt");
    EXPECT_EQ(target_side, snapshot(root)) << "the mount ended with the child";
}

// What a move keeps of a file, in one line: its mode, both times and its owner.
std::string kept_by_a_move(const std::string& path)
{
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0)
        return "missing";
    return "bits " + permissions_of(path) + " access " + seconds_text(status.st_atim) + " write "
         + seconds_text(status.st_mtim) + " owner " + std::to_string(status.st_uid) + ":"
         + std::to_string(status.st_gid);
}

TEST_F(MoveAcrossMounts, AMovedFileKeepsItsBitsItsTimesAndItsOwner)
{
    struct case_ {
        const char* name;
        const char* source;  // in the mount at "mnt"
        mode_t bits;
        const char* target;
        std::function<bool(storage::IManager&)> call;
    };
    const case_ cases[] = {
        {"Move of a file to a free name", "a", 0644, "a", [](storage::IManager& m) { return m.Move("mnt/a", "a", false); }},
        {"Move of a file over a file", "b", 0751, "old",
         [](storage::IManager& m) { return m.Move("mnt/b", "old", true); }},
        {"Rename of a file", "c", 0604, "c", [](storage::IManager& m) { return m.Rename("mnt/c", "c"); }},
        {"Move of a tree merged into a directory", "tree/f", 0640, "dir/f",
         [](storage::IManager& m) { return m.Move("mnt/tree", "dir", false); }},
    };
    make_tree(root, {"old=old bytes", "dir/", "mnt/"});
    std::string unavailable;
    const report rows = rows_of_child([&]() -> std::string {
        // Narrower than every row's bits, so that a copy made under it shows.
        const scoped_umask umask(077);
        if (const std::error_code error = test_support::mount_memory_file_system(at("mnt").c_str()))
            return "unavailable " + error.message() + "\n";
        if (!manager().Initialize(root.c_str()))
            return "unavailable the manager does not start\n";
        std::string text;
        for (const case_& row : cases) {
            const std::string source = at(std::string("mnt/") + row.source);
            make_tree(root, {std::string("mnt/") + row.source + "=bytes of " + row.source});
            // Another owner where this process may give one (as root); else its own, as
            // without the right (EPERM) or in a user namespace that maps no other (EINVAL).
            if (::lchown(source.c_str(), 1234, 4321) != 0 && errno != EPERM && errno != EINVAL)
                return "unavailable no lchown\n";
            if (::chmod(source.c_str(), row.bits) != 0)
                return "unavailable no chmod\n";
            set_file_times(source, last_access, last_write);
            const std::string before = kept_by_a_move(source);
            const bool result = row.call(manager());
            text += row_text(row.name, result, snapshot(root),
                             "wanted " + before + "\nfound " + kept_by_a_move(at(row.target)) + "\n");
        }
        return text;
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no file system of our own: " << unavailable;
    for (const case_& row : cases) {
        const std::string bytes = std::string("=bytes of ") + row.source;
        expect_landed(rows, row.name, row.target + bytes, std::string("mnt/") + row.source + bytes, false);
    }
}

// The same move by a user who may not give the file its owner back: the new file is the
// mover's, and set-ID bits would now act for the mover, so they go, as mv drops them.
TEST_F(MoveAcrossMounts, AMovedFileWhoseOwnerCannotBeKeptLosesItsSetIdBits)
{
    make_tree(root, {"mnt/"});
    std::string unavailable;
    const report rows = rows_of_child([&]() -> std::string {
        if (::geteuid() != 0)
            return "unavailable not root\n";
        if (const std::error_code error = test_support::mount_memory_file_system(at("mnt").c_str()))
            return "unavailable " + error.message() + "\n";
        if (!manager().Initialize(root.c_str()))
            return "unavailable the manager does not start\n";
        make_tree(root, {"mnt/s=bytes of s"});
        const std::string source = at("mnt/s");
        // Someone else's file, in directories that the mover may change.
        if (::lchown(source.c_str(), 1234, 4321) != 0)
            return "unavailable no other owner\n";
        if (::chmod(source.c_str(), 06755) != 0 || ::chmod(root.c_str(), 0777) != 0 || ::chmod(at("mnt").c_str(), 0777) != 0)
            return "unavailable no chmod\n";
        const bool moved = in_unprivileged_child([&] { return manager().Move("mnt/s", "s", false); });
        return row_text("set-ID", moved, snapshot(root), "found bits " + permissions_of(at("s")) + "\n");
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no file system of our own, or no other user: " << unavailable;
    const outcome* found = row_of(rows, "set-ID");
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->result);
    EXPECT_EQ(1u, found->after.count("s=bytes of s"));
    EXPECT_EQ(0u, found->after.count("mnt/s=bytes of s"));
    EXPECT_EQ("bits 0755", found->found);
}

}  // namespace

}  // namespace storage_test
