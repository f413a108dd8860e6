// Copies of a sparse file that a writer appends to while it is copied. This program's own
// lseek stands in for the C library's, in qel-storage.so as well (the program comes first
// in every library's symbol search), and appends to the source at the step a row names:
// every copy is then the source as it was when the copy opened it, a prefix of what the
// source becomes.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "tests/native_storage/storage_fixture.hpp"

namespace {

enum class moment {
    never,
    no_more_data,      // the query for data past the last extent finds none
    each_data_extent,  // every query for data finds some
};

// A writer that appends to the source while a copy runs.
struct appender {
    moment when = moment::never;
    int fd = -1;  // the source, opened to append
    dev_t device = 0;
    ino_t inode = 0;
    int appended = 0;
};

appender growing;

// Enough for a copy that chases the growing end to show it, few enough to end.
constexpr int most_appends = 8;
constexpr std::size_t tail_size = 4096;

bool is_source(int fd)
{
    struct stat status;
    return fd != growing.fd && ::fstat(fd, &status) == 0 && status.st_dev == growing.device
        && status.st_ino == growing.inode;
}

void append_tail()
{
    static const std::vector<char> tail(tail_size, 'z');
    if (growing.appended < most_appends && ::write(growing.fd, tail.data(), tail.size()) == ssize_t(tail_size))
        ++growing.appended;
}

}  // namespace

// Default visibility: the build hides every symbol that is not asked for.
extern "C" __attribute__((visibility("default"))) off_t lseek(int fd, off_t offset, int whence)
{
    using lseek_call = off_t (*)(int, off_t, int);
    static const auto next = reinterpret_cast<lseek_call>(::dlsym(RTLD_NEXT, "lseek"));
    const off_t result = next(fd, offset, whence);
    const int error = errno;
    if (whence == SEEK_DATA && growing.when != moment::never && is_source(fd)) {
        const bool none_left = result < 0 && error == ENXIO;
        if ((growing.when == moment::no_more_data && none_left) || (growing.when == moment::each_data_extent && result >= 0))
            append_tail();
    }
    errno = error;
    return result;
}

namespace storage_test {

namespace {

constexpr off_t sparse_size = 8 * 1024 * 1024;
// Data at the start and in the middle; the file ends in a hole.
const std::vector<off_t> data_offsets = {0, 1024 * 1024 + 100};

bool is_sparse(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && status.st_blocks < status.st_size / 512 / 2;
}

// Appends to path from now on, at the given moment, until disarm.
void arm(const std::string& path, moment when)
{
    struct stat status;
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    growing = appender();
    growing.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(growing.fd, 0);
    growing.device = status.st_dev;
    growing.inode = status.st_ino;
    growing.when = when;
}

int disarm()
{
    growing.when = moment::never;
    ::close(growing.fd);
    growing.fd = -1;
    return growing.appended;
}

using GrowingSource = StorageTest;

TEST_F(GrowingSource, ACopyIsTheSourceAsItWasWhenOpened)
{
    struct case_ {
        const char* name;
        moment when;
        bool over_a_file;  // an older file stands at "copy" first
        const char* copy;  // where the copy of tree/sparse lands
        std::function<bool(storage::IManager&)> call;
    };
    const auto copy_file = [](storage::IManager& m) { return m.CopyFile("tree/sparse", "copy"); };
    const auto copy_over = [](storage::IManager& m) { return m.Copy("tree/sparse", "copy", true); };
    const auto copy_tree = [](storage::IManager& m) { return m.Copy("tree", "tree-copy", false); };
    const case_ cases[] = {
        {"CopyFile, appended after the last extent", moment::no_more_data, false, "copy", copy_file},
        {"Copy over a file, appended after the last extent", moment::no_more_data, true, "copy", copy_over},
        {"Copy of the tree, appended after the last extent", moment::no_more_data, false, "tree-copy/sparse",
         copy_tree},
        {"CopyFile, appended at every extent", moment::each_data_extent, false, "copy", copy_file},
        {"Copy over a file, appended at every extent", moment::each_data_extent, true, "copy", copy_over},
    };
    ASSERT_TRUE(initialize());
    sfs::create_directory(at("tree"));
    make_sparse(at("tree/sparse"), sparse_size, data_offsets);
    if (!is_sparse(at("tree/sparse")))
        GTEST_SKIP() << "this file system keeps no holes";
    if (run("cp --reflink=always " + quoted(at("tree/sparse")) + " " + quoted(at("probe")) + " 2>/dev/null"))
        GTEST_SKIP() << "this file system shares blocks: a copy takes the whole file at once";

    for (const case_& row : cases) {
        sfs::remove_all(at("copy"));
        sfs::remove_all(at("tree-copy"));
        make_sparse(at("tree/sparse"), sparse_size, data_offsets);
        if (row.over_a_file)
            write_file(at("copy"), "an older file");
        const std::string opened = read_file(at("tree/sparse"));
        arm(at("tree/sparse"), row.when);
        const bool copied = row.call(manager());
        const int appended = disarm();
        ASSERT_GT(appended, 0) << row.name << ": the source never grew";
        EXPECT_TRUE(copied) << row.name;
        const std::string copy = read_file(at(row.copy));
        const std::string final_source = read_file(at("tree/sparse"));
        EXPECT_EQ(opened.size(), copy.size()) << row.name;
        EXPECT_TRUE(final_source.compare(0, copy.size(), copy) == 0)
            << row.name << ": the copy holds bytes the source never had";
    }
}

}  // namespace

}  // namespace storage_test
