#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "storage/manager.hpp"
#include "tests/support/file_size_limit.hpp"
#include "tests/support/file_text.hpp"
#include "tests/support/hosted_core.hpp"
#include "tests/support/run_command.hpp"
#include "tests/support/temp_dir.hpp"

namespace storage_test {

namespace sfs = std::filesystem;

using test_support::file_size_limit;
using test_support::read_file;
using test_support::shell_quoted;
using test_support::write_file;

// A sparse file of `size` bytes: 4096 bytes of data at each offset, holes elsewhere.
inline void make_sparse(const std::string& path, off_t size, const std::vector<off_t>& data_offsets)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::vector<char> data(4096);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    for (const off_t offset : data_offsets)
        ASSERT_EQ(static_cast<ssize_t>(data.size()), ::pwrite(fd, data.data(), data.size(), offset));
    ASSERT_EQ(0, ::ftruncate(fd, size));
    ASSERT_EQ(0, ::close(fd));
}

// Sets the process's umask while it lives.
class scoped_umask {
public:
    explicit scoped_umask(mode_t mask) : old(::umask(mask)) {}
    scoped_umask(const scoped_umask&) = delete;
    scoped_umask& operator=(const scoped_umask&) = delete;
    ~scoped_umask() { ::umask(old); }

private:
    mode_t old;
};

// Permission bits in octal, as "0750".
inline std::string octal_bits(mode_t bits)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(bits & 07777));
    return text;
}

// The permission bits of a path, a link's own.
inline std::string permissions_of(const std::string& path)
{
    struct stat status;
    return ::lstat(path.c_str(), &status) == 0 ? octal_bits(status.st_mode) : "missing";
}

// Long past, with nanoseconds, so that a file that takes the time of its making shows.
inline const struct timespec last_access = {1000000000, 123456789};
inline const struct timespec last_write = {1200000000, 987654321};

inline void set_file_times(const std::string& path, const struct timespec& access, const struct timespec& write)
{
    const struct timespec times[2] = {access, write};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW)) << path;
}

inline std::string seconds_text(const struct timespec& time)
{
    return std::to_string(time.tv_sec) + "." + std::to_string(time.tv_nsec);
}

// Runs a shell command; true when it exits with 0.
inline bool run(const std::string& command)
{
    return std::system(command.c_str()) == 0;
}

// A tree as a set of lines: "dir/" for a directory, "path=content" for a file,
// "path->text" for a symbolic link, each path relative to the tree's top, sorted, so two
// trees compare byte for byte. Links are never followed.
using tree = std::set<std::string>;

inline tree snapshot(const sfs::path& top)
{
    tree lines;
    for (const auto& entry : sfs::recursive_directory_iterator(top)) {
        const std::string relative = entry.path().lexically_relative(top).generic_string();
        if (entry.is_symlink())
            lines.insert(relative + "->" + sfs::read_symlink(entry.path()).string());
        else if (entry.is_directory())
            lines.insert(relative + "/");
        else if (entry.is_regular_file())
            lines.insert(relative + "=" + read_file(entry.path().string()));
        else
            lines.insert(relative + " (special)");  // never read: a FIFO would block
    }
    return lines;
}

// Lays out a tree from lines of the same form below top.
inline void make_tree(const sfs::path& top, const tree& lines)
{
    for (const std::string& line : lines) {
        const std::string::size_type equals = line.find('=');
        const std::string::size_type arrow = line.find("->");
        if (arrow != std::string::npos && arrow < equals) {
            const sfs::path link = top / line.substr(0, arrow);
            sfs::create_directories(link.parent_path());
            sfs::create_symlink(line.substr(arrow + 2), link);
        } else if (equals == std::string::npos) {
            sfs::create_directories(top / line);
        } else {
            const sfs::path file = top / line.substr(0, equals);
            sfs::create_directories(file.parent_path());
            write_file(file.string(), line.substr(equals + 1));
        }
    }
}

// One way to copy a file that lies in the directory "tree": CopyFile, Copy to a free name
// or over an older file, or a Copy of the whole tree.
struct copy_way {
    std::string name;
    bool over_a_file;  // an older file stands at "copy" first
    std::string copy;  // where the copy lands
    std::function<bool(storage::IManager&)> call;
};

// Every way to copy tree/<file>.
inline std::vector<copy_way> ways_to_copy(const std::string& file)
{
    const std::string source = "tree/" + file;
    return {
        {"CopyFile to a free name", false, "copy",
         [source](storage::IManager& m) { return m.CopyFile(source.c_str(), "copy"); }},
        {"Copy of the file to a free name", false, "copy",
         [source](storage::IManager& m) { return m.Copy(source.c_str(), "copy", false); }},
        {"Copy of the file over a file", true, "copy",
         [source](storage::IManager& m) { return m.Copy(source.c_str(), "copy", true); }},
        {"Copy of the tree holding it", false, "tree-copy/" + file,
         [](storage::IManager& m) { return m.Copy("tree", "tree-copy", false); }},
    };
}

// The real qel-storage.so, loaded for one test, with a library object and its manager.
struct loaded_storage : test_support::loaded_manager<storage::IManager> {
    loaded_storage() : loaded_manager(test_support::built_library("qel-storage.so"), "StorageLibrary") {}
};

// A temporary box holding the manager's root and, beside the root, a sentinel file and
// directory that nothing may touch. Every test ends by checking that nothing outside the
// root has changed.
class StorageTest : public ::testing::Test, protected test_support::boxed_root {
protected:
    StorageTest() { make_tree(box.path(), outside_tree()); }

    void TearDown() override { EXPECT_EQ(outside_tree(), outside_now()) << "something outside the root changed"; }

    static tree outside_tree()
    {
        return {"sentinel.txt=keep me", "outside/", "outside/inner.txt=keep me too", "outside/deeper/",
                "outside/deeper/deep.txt=keep me three"};
    }

    tree outside_now() const
    {
        tree outside = snapshot(box.path());
        for (auto line = outside.begin(); line != outside.end();)
            line = line->rfind("root/", 0) == 0 ? outside.erase(line) : std::next(line);
        return outside;
    }

    void restore_outside()
    {
        for (const auto& entry : sfs::directory_iterator(box.path()))
            if (entry.path() != root)
                sfs::remove_all(entry.path());
        make_tree(box.path(), outside_tree());
    }

    bool initialize() { return storage.manager->Initialize(root.c_str()); }

    // One row of a table: the root laid out afresh, a new manager on it, one call, then
    // the result and the whole tree compared.
    void run_row(const char* name, const tree& before, const std::function<bool(storage::IManager&)>& call,
                 bool result, const tree& after)
    {
        sfs::remove_all(root);
        sfs::create_directory(root);
        make_tree(root, before);
        loaded_storage fresh;
        ASSERT_TRUE(fresh.manager->Initialize(root.c_str())) << name;
        EXPECT_EQ(result, call(*fresh.manager)) << name;
        EXPECT_EQ(after, snapshot(root)) << name;
        if (outside_now() != outside_tree()) {
            ADD_FAILURE() << name << ": something outside the root changed";
            restore_outside();  // so that each row is judged on its own
        }
    }

    std::string at(const std::string& relative) const { return (root / relative).string(); }

    // Clears the way for a copy: no copy yet, and an older file where the way wants one.
    void clear_copies(const copy_way& way)
    {
        sfs::remove_all(at("copy"));
        sfs::remove_all(at("tree-copy"));
        if (way.over_a_file)
            write_file(at("copy"), "an older file");
    }

    // A file nobody may write: Windows' read-only attribute.
    void make_read_only(const std::string& relative)
    {
        sfs::permissions(at(relative), sfs::perms::owner_write | sfs::perms::group_write | sfs::perms::others_write,
                         sfs::perm_options::remove);
    }

    storage::IManager& manager() { return *storage.manager; }

    loaded_storage storage;
};

}  // namespace storage_test
