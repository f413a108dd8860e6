// Copies and moves of a file that a writer changes while it is copied. This program's
// own lseek, copy_file_range, sendfile, read and ioctl stand in for the C library's, in
// qel-storage.so as well (stand_ins.hpp): they append to the source, or cut it shorter,
// at the step a row names, can answer as a system without a kernel copy does, and can
// clone a file as a file system that shares blocks does. Every copy is then the source as
// it was when the copy opened it, a prefix of what the source becomes, or what is left of
// a source cut shorter; every move across file systems holds all that the source held
// when it went.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <vector>

#include "tests/native_storage/rows_in_child.hpp"
#include "tests/native_storage/stand_ins.hpp"

namespace {

using storage_test::fail_with;
using storage_test::next_named;

enum class moment {
    never,
    no_more_data,      // the query for data past the last extent finds none
    each_data_extent,  // every query for data finds some
    each_data_call,    // before every call that reads or copies the source's bytes
    first_data_past_the_start,  // the first query for data that finds some past the start
    after_a_clone,     // a clone of the source is made by the stand-in, then the writer appends
};

// Which ways of copying in the kernel answer as missing, so that a copy takes the next.
enum class refused { none, copy_file_range, both };

// A writer that changes the source while a copy runs.
struct source_writer {
    moment when = moment::never;
    refused kernel = refused::none;
    int fd = -1;  // the source, opened to append
    dev_t device = 0;
    ino_t inode = 0;
    int changes = 0;
};

source_writer writer;

// Enough for a copy that chases the growing end to show it, few enough to end.
constexpr int most_appends = 8;
constexpr std::size_t tail_size = 4096;

bool is_source(int fd)
{
    struct stat status;
    return writer.when != moment::never && fd != writer.fd && ::fstat(fd, &status) == 0
        && status.st_dev == writer.device && status.st_ino == writer.inode;
}

void append_tail()
{
    static const std::vector<char> tail(tail_size, 'z');
    if (writer.changes < most_appends && ::write(writer.fd, tail.data(), tail.size()) == ssize_t(tail_size))
        ++writer.changes;
}

// Before a call that reads or copies from fd: true when the call is to answer ENOSYS
// instead (refusing, for a way that the row refuses), as on a system without it.
bool before_data_call(int fd, bool refusing)
{
    if (!is_source(fd))
        return false;
    if (refusing)
        return true;
    if (writer.when == moment::each_data_call)
        append_tail();
    return false;
}

// A clone as a file system that shares blocks makes it: the new file takes the source's
// bytes as they are now, in one step.
int clone_into(int out, int in)
{
    std::vector<char> buffer(128 * 1024);
    off_t offset = 0;
    for (ssize_t got; (got = ::pread(in, buffer.data(), buffer.size(), offset)) > 0; offset += got)
        if (::pwrite(out, buffer.data(), static_cast<std::size_t>(got), offset) != got)
            return -1;
    return ::ftruncate(out, offset);
}

}  // namespace

QEL_TEST_EXPORT off_t lseek(int fd, off_t offset, int whence)
{
    static const auto next = next_named<off_t(int, off_t, int)>("lseek");
    const off_t result = next(fd, offset, whence);
    const int error = errno;
    if (whence == SEEK_DATA && is_source(fd)) {
        const bool none_left = result < 0 && error == ENXIO;
        if ((writer.when == moment::no_more_data && none_left) || (writer.when == moment::each_data_extent && result >= 0))
            append_tail();
        if (writer.when == moment::first_data_past_the_start && result > 0 && writer.changes == 0
            && ::ftruncate(writer.fd, result) == 0)
            ++writer.changes;
    }
    errno = error;
    return result;
}

QEL_TEST_EXPORT ssize_t copy_file_range(int in, off64_t* in_offset, int out, off64_t* out_offset, size_t count,
                                        unsigned flags)
{
    static const auto next = next_named<ssize_t(int, off64_t*, int, off64_t*, size_t, unsigned)>("copy_file_range");
    if (before_data_call(in, writer.kernel != refused::none))
        return fail_with(ENOSYS);
    return next(in, in_offset, out, out_offset, count, flags);
}

QEL_TEST_EXPORT ssize_t sendfile(int out, int in, off_t* offset, size_t count)
{
    static const auto next = next_named<ssize_t(int, int, off_t*, size_t)>("sendfile");
    if (before_data_call(in, writer.kernel == refused::both))
        return fail_with(ENOSYS);
    return next(out, in, offset, count);
}

QEL_TEST_EXPORT ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = next_named<ssize_t(int, void*, size_t)>("read");
    before_data_call(fd, false);
    return next(fd, buffer, count);
}

QEL_TEST_EXPORT int ioctl(int fd, unsigned long request, ...)
{
    static const auto next = next_named<int(int, unsigned long, void*)>("ioctl");
    va_list arguments;
    va_start(arguments, request);
    void* const argument = va_arg(arguments, void*);
    va_end(arguments);
    const int from = static_cast<int>(reinterpret_cast<std::intptr_t>(argument));
    if (request != FICLONE || writer.when != moment::after_a_clone || !is_source(from))
        return next(fd, request, argument);
    if (clone_into(fd, from) != 0)
        return -1;
    append_tail();
    return 0;
}

namespace storage_test {

namespace {

constexpr off_t sparse_size = 8 * 1024 * 1024;
// Data at the start and in the middle; the file ends in a hole.
const std::vector<off_t> data_offsets = {0, 1024 * 1024 + 100};

// The bytes of a dense file.
std::string dense_text(std::size_t size)
{
    std::string text(size, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 23);
    return text;
}

bool is_sparse(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 && status.st_blocks < status.st_size / 512 / 2;
}

// Changes path from now on, at the given moment, until disarm.
void arm(const std::string& path, moment when, refused kernel = refused::none)
{
    struct stat status;
    ASSERT_EQ(0, ::stat(path.c_str(), &status));
    writer = source_writer();
    writer.fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    ASSERT_GE(writer.fd, 0);
    writer.device = status.st_dev;
    writer.inode = status.st_ino;
    writer.kernel = kernel;
    writer.when = when;
}

// How often the source was changed.
int disarm()
{
    writer.when = moment::never;
    ::close(writer.fd);
    writer.fd = -1;
    return writer.changes;
}

class GrowingSource : public StorageTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(initialize());
        sfs::create_directory(at("tree"));
        write_file(at("probe"), "probe");
        if (run("cp --reflink=always " + shell_quoted(at("probe")) + " " + shell_quoted(at("probe-copy")) + " 2>/dev/null"))
            GTEST_SKIP() << "this file system shares blocks: a copy takes the whole file at once";
    }

    bool make_sparse_source()
    {
        make_sparse(at("tree/source"), sparse_size, data_offsets);
        return is_sparse(at("tree/source"));
    }
};

TEST_F(GrowingSource, ACopyIsTheSourceAsItWasWhenOpened)
{
    struct case_ {
        const char* name;
        moment when;
    };
    const case_ cases[] = {
        {"appended after the last extent", moment::no_more_data},
        {"appended at every extent", moment::each_data_extent},
    };
    if (!make_sparse_source())
        GTEST_SKIP() << "this file system keeps no holes";

    for (const case_& row : cases) {
        for (const copy_way& way : ways_to_copy("source")) {
            const std::string name = way.name + ", " + row.name;
            clear_copies(way);
            make_sparse_source();
            const std::string opened = read_file(at("tree/source"));
            arm(at("tree/source"), row.when);
            const bool copied = way.call(manager());
            const int appended = disarm();
            ASSERT_GT(appended, 0) << name << ": the source never grew";
            EXPECT_TRUE(copied) << name;
            const std::string copy = read_file(at(way.copy));
            const std::string final_source = read_file(at("tree/source"));
            EXPECT_EQ(opened.size(), copy.size()) << name;
            EXPECT_TRUE(final_source.compare(0, copy.size(), copy) == 0)
                << name << ": the copy holds bytes the source never had";
        }
    }
}

TEST_F(GrowingSource, ACopyOfADenseFileIsTheFileAsItWasWhenOpened)
{
    struct route {
        const char* name;
        std::size_t size;
        refused kernel;
    };
    const route routes[] = {
        {"a small file, read at once", 3000, refused::none},
        {"copy_file_range", 1024 * 1024 + 7, refused::none},
        {"sendfile", 1024 * 1024 + 7, refused::copy_file_range},
        {"read and write", 1024 * 1024 + 7, refused::both},
    };
    for (const route& through : routes) {
        const std::string opened = dense_text(through.size);
        for (const copy_way& call : ways_to_copy("source")) {
            const std::string name = call.name + " through " + through.name;
            clear_copies(call);
            write_file(at("tree/source"), opened);
            arm(at("tree/source"), moment::each_data_call, through.kernel);
            const bool copied = call.call(manager());
            const int appended = disarm();
            ASSERT_GT(appended, 0) << name << ": the source never grew";
            EXPECT_TRUE(copied) << name;
            const std::string copy = read_file(at(call.copy));
            EXPECT_EQ(opened.size(), copy.size()) << name;
            EXPECT_TRUE(copy == opened) << name << ": the copy is not the file as it was opened";
        }
    }
}

TEST_F(GrowingSource, ACopyOfASparseFileCutShorterIsWhatIsLeft)
{
    if (!make_sparse_source())
        GTEST_SKIP() << "this file system keeps no holes";

    for (const copy_way& call : ways_to_copy("source")) {
        clear_copies(call);
        make_sparse_source();
        arm(at("tree/source"), moment::first_data_past_the_start);
        const bool copied = call.call(manager());
        ASSERT_GT(disarm(), 0) << call.name << ": the source was never cut";
        EXPECT_TRUE(copied) << call.name;
        const std::string left = read_file(at("tree/source"));
        EXPECT_LT(static_cast<off_t>(left.size()), sparse_size) << call.name;
        const std::string copy = read_file(at(call.copy));
        EXPECT_EQ(left.size(), copy.size()) << call.name;
        EXPECT_TRUE(copy == left) << call.name << ": the copy is not what is left of the source";
    }
}

// Every way to move tree/source from the file system mounted at "mnt" to the root's: each
// copies the file, then removes it.
struct move_way {
    const char* name;
    const char* target;
    std::function<bool(storage::IManager&)> call;
};

const move_way moves_across_file_systems[] = {
    {"Move to a free name", "moved", [](storage::IManager& m) { return m.Move("mnt/tree/source", "moved", false); }},
    {"Move over a file", "old", [](storage::IManager& m) { return m.Move("mnt/tree/source", "old", true); }},
    {"Rename", "moved", [](storage::IManager& m) { return m.Rename("mnt/tree/source", "moved"); }},
    {"Move of a tree merged into a directory", "dir/source",
     [](storage::IManager& m) { return m.Move("mnt/tree", "dir", false); }},
};

// How many bytes a file holds, and whether they are those it should hold.
std::string bytes_text(const std::string& bytes, const std::string& wanted)
{
    return std::to_string(bytes.size()) + " bytes" + (bytes == wanted ? "" : ", not those the source held");
}

TEST_F(GrowingSource, AMoveAcrossFileSystemsHoldsWhatWasAppendedWhileItCopied)
{
    struct route {
        const char* name;
        std::size_t size;  // 0: a sparse file
        moment when;
        refused kernel;
    };
    // Across file systems the kernel may refuse copy_file_range (EXDEV): sendfile goes on.
    const route routes[] = {
        {"a small file, read at once", 3000, moment::each_data_call, refused::none},
        {"copy_file_range", 1024 * 1024 + 7, moment::each_data_call, refused::none},
        {"sendfile", 1024 * 1024 + 7, moment::each_data_call, refused::copy_file_range},
        {"read and write", 1024 * 1024 + 7, moment::each_data_call, refused::both},
        {"the data extents of a sparse file, appended at every extent", 0, moment::each_data_extent, refused::none},
        {"the data extents of a sparse file, appended after the last", 0, moment::no_more_data, refused::none},
        {"a clone of its blocks", 1024 * 1024 + 7, moment::after_a_clone, refused::none},
    };
    const auto row_name = [](const route& through, const move_way& move) {
        return std::string(move.name) + " through " + through.name;
    };
    make_tree(root, {"mnt/"});
    std::string unavailable;
    const report rows = rows_of_child([&]() -> std::string {
        if (const std::error_code error = test_support::mount_memory_file_system(at("mnt").c_str()))
            return "unavailable " + error.message() + "\n";
        std::string text;
        for (const route& through : routes) {
            for (const move_way& move : moves_across_file_systems) {
                sfs::remove_all(at("moved"));
                sfs::remove_all(at("dir"));
                make_tree(root, {"old=an older file", "dir/", "mnt/tree/"});
                const std::string source = at("mnt/tree/source");
                if (through.size == 0)
                    make_sparse(source, sparse_size, data_offsets);
                else
                    write_file(source, dense_text(through.size));
                const std::string opened = read_file(source);
                arm(source, through.when, through.kernel);
                const bool moved = move.call(manager());
                const int appended = disarm();
                const std::string held = opened + std::string(appended * tail_size, 'z');
                text += row_text(row_name(through, move).c_str(), moved, tree(),
                                 "wanted " + bytes_text(held, held) + "\nfound "
                                     + bytes_text(read_file(at(move.target)), held)
                                     + (appended == 0 ? ", the source never grew" : "")
                                     + (sfs::exists(source) ? ", the source left" : "") + "\n");
            }
        }
        return text;
    }, unavailable);
    if (!unavailable.empty())
        GTEST_SKIP() << "no file system of our own: " << unavailable;
    for (const route& through : routes) {
        for (const move_way& move : moves_across_file_systems) {
            const std::string name = row_name(through, move);
            const outcome* found = row_of(rows, name);
            if (!found)
                continue;
            EXPECT_TRUE(found->result) << name;
            EXPECT_EQ(found->wanted, found->found) << name;
        }
    }
}

}  // namespace

}  // namespace storage_test
