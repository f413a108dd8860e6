// Moves across file systems that cannot remove their source: the source lies on a file
// system mounted inside the root and made read-only, which stops root as well. Each such
// move fails and leaves every entry, an old target above all, as it was.
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <utility>

#include "tests/native_storage/storage_fixture.hpp"
#include "tests/support/mount_namespace.hpp"

namespace storage_test {

namespace {

struct move_row {
    const char* name;
    std::function<bool(storage::IManager&)> call;
};

const move_row refused_moves[] = {
    {"a file over a file", [](storage::IManager& m) { return m.Move("ro/file", "old", true); }},
    {"a link over a file", [](storage::IManager& m) { return m.Move("ro/link", "old", true); }},
    {"a tree merged over a file in it", [](storage::IManager& m) { return m.Move("ro/tree", "dir", true); }},
    {"a file to a free name", [](storage::IManager& m) { return m.Move("ro/file", "free", false); }},
    {"a file renamed to a free name", [](storage::IManager& m) { return m.Rename("ro/file", "free"); }},
};

const tree target_side = {"old=old bytes", "dir/", "dir/f=old f", "ro/"};
const tree source_side = {"file=new bytes", "link->file", "tree/", "tree/f=new f"};

// What one row gave, as the child saw it: the result and the whole root, mount included.
struct outcome {
    bool result = false;
    tree after;
};

using report = std::map<std::string, outcome>;

void write_all(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

// The child's side: a mount table of its own, so that its mounts end with it. It writes
// "unavailable <why>" or, per row, "row <name>", "result <0|1>", "= <tree line>"..., "end".
[[noreturn]] void run_rows_in_child(int out, const sfs::path& root, storage::IManager& manager)
{
    const std::string source_top = (root / "ro").string();
    std::error_code error = test_support::enter_private_mount_namespace();
    if (!error)
        error = test_support::mount_memory_file_system(source_top.c_str());
    if (!error) {
        make_tree(source_top, source_side);
        error = test_support::remount_read_only(source_top.c_str());
    }
    std::string text;
    if (error) {
        text = "unavailable " + error.message() + "\n";
    } else if (!manager.Initialize(root.c_str())) {
        text = "unavailable the manager does not start\n";
    } else {
        for (const move_row& row : refused_moves) {
            text += std::string("row ") + row.name + "\nresult " + (row.call(manager) ? "1" : "0") + "\n";
            for (const std::string& line : snapshot(root))
                text += "= " + line + "\n";
            text += "end\n";
        }
    }
    write_all(out, text);
    ::_exit(0);
}

report parse(const std::string& text, std::string& unavailable)
{
    report rows;
    std::istringstream lines(text);
    std::string line;
    outcome* current = nullptr;
    while (std::getline(lines, line)) {
        if (line.rfind("unavailable ", 0) == 0)
            unavailable = line.substr(12);
        else if (line.rfind("row ", 0) == 0)
            current = &rows[line.substr(4)];
        else if (current && line.rfind("result ", 0) == 0)
            current->result = line == "result 1";
        else if (current && line.rfind("= ", 0) == 0)
            current->after.insert(line.substr(2));
    }
    return rows;
}

using MoveAcrossMounts = StorageTest;

TEST_F(MoveAcrossMounts, AMoveThatCannotRemoveItsSourceKeepsTheOldTarget)
{
    make_tree(root, target_side);
    int pipe_ends[2];
    ASSERT_EQ(0, ::pipe(pipe_ends));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(pipe_ends[0]);
        run_rows_in_child(pipe_ends[1], root, manager());
    }
    ::close(pipe_ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe_ends[0]);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child ended with " << status;

    std::string unavailable;
    const report rows = parse(text, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no read-only file system of our own: " << unavailable;
    tree before = target_side;
    for (const std::string& line : source_side)
        before.insert("ro/" + line);
    for (const move_row& row : refused_moves) {
        const auto found = rows.find(row.name);
        ASSERT_NE(rows.end(), found) << row.name;
        EXPECT_FALSE(found->second.result) << row.name;
        EXPECT_EQ(before, found->second.after) << row.name;
    }
    EXPECT_EQ(target_side, snapshot(root)) << "the mount ended with the child";
}

}  // namespace

}  // namespace storage_test
