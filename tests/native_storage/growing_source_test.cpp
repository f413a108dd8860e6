// Copies of a file that a writer changes while it is copied. This program's own lseek,
// copy_file_range, sendfile and read stand in for the C library's, in qel-storage.so as
// well (the program comes first in every library's symbol search): they append to the
// source, or cut it shorter, at the step a row names, and can answer as a system without
// a kernel copy does. Every copy is then the source as it was when the copy opened it, a
// prefix of what the source becomes, or what is left of a source cut shorter.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/sendfile.h>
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
    each_data_call,    // before every call that reads or copies the source's bytes
    first_data_past_the_start,  // the first query for data that finds some past the start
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

// The C library's own function of that name.
template <class Function>
Function* next_named(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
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

ssize_t refuse()
{
    errno = ENOSYS;
    return -1;
}

}  // namespace

// Default visibility: the build hides every symbol that is not asked for.
#define QEL_TEST_EXPORT extern "C" __attribute__((visibility("default")))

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
        return refuse();
    return next(in, in_offset, out, out_offset, count, flags);
}

QEL_TEST_EXPORT ssize_t sendfile(int out, int in, off_t* offset, size_t count)
{
    static const auto next = next_named<ssize_t(int, int, off_t*, size_t)>("sendfile");
    if (before_data_call(in, writer.kernel == refused::both))
        return refuse();
    return next(out, in, offset, count);
}

QEL_TEST_EXPORT ssize_t read(int fd, void* buffer, size_t count)
{
    static const auto next = next_named<ssize_t(int, void*, size_t)>("read");
    before_data_call(fd, false);
    return next(fd, buffer, count);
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
        std::string opened(through.size, '\0');
        for (std::size_t i = 0; i < opened.size(); ++i)
            opened[i] = static_cast<char>('a' + i % 23);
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

}  // namespace

}  // namespace storage_test
