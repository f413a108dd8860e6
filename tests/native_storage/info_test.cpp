// File information, listings and streams, checked against what the system says.
#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include <boost/filesystem/operations.hpp>

#include "tests/native_storage/storage_fixture.hpp"
#include "tests/support/run_command.hpp"

namespace storage_test {

namespace {

// Checks the storage manager's file records, directory listings and streams by asking the
// operating system the same questions through the filesystem libraries and comparing the answers.
// Records and system answers are brought to one form, 64-bit numbers and plain value rows, so that
// a whole listing compares with a single equality. The fixture initializes the manager before each
// test, and the tests build their files directly on disk, not through the manager. Several tests
// fill a record with a byte pattern first, to tell fields the manager wrote from fields it left
// alone. Listing handles and streams must be closed or released by the test that opened them.
constexpr std::uint64_t unix_epoch_in_file_time = 116444736000000000ull;

std::uint64_t value_of(const storage::file_time& time)
{
    // The high half is widened before the shift, because shifting a 32-bit value by 32 is
    // undefined.
    return (static_cast<std::uint64_t>(time.high) << 32) | time.low;
}

std::uint64_t size_of(const storage::file_info& info)
{
    return (static_cast<std::uint64_t>(info.size_high) << 32) | info.size_low;
}

// The last write as the system floors it to whole seconds, in 100 ns units since 1601.
std::uint64_t expected_write_time(const sfs::path& path)
{
    const std::time_t seconds = boost::filesystem::last_write_time(boost::filesystem::path(path.string()));
    // One second is 10000000 units, so a write one second after the start of 1970 gives
    // 116444736010000000.
    return unix_epoch_in_file_time + static_cast<std::uint64_t>(seconds) * 10000000ull;
}

std::int32_t expected_type(const sfs::path& path)
{
    return sfs::is_directory(path) ? storage::directory : storage::regular;
}

// Holds its own copy of the name, so a row stays valid after the record it came from is filled
// again by the next step of a listing.
struct listed {
    std::string name;
    std::int32_t type;
    std::uint64_t size;
    std::uint64_t last_write_time;

    bool operator==(const listed& other) const
    {
        return name == other.name && type == other.type && size == other.size &&
               last_write_time == other.last_write_time;
    }
};

// GoogleTest prints rows through this operator when two listings differ; without it a failure
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const listed& entry)
{
    return out << entry.name << " (type " << entry.type << ", size " << entry.size << ", written "
               << entry.last_write_time << ")";
}

listed listed_from(const storage::file_info& info)
{
    // A null name becomes visible text, since building a std::string from a null pointer is
    // undefined; the comparison then fails with a readable row.
    return {info.name ? info.name : "<null>", info.type, size_of(info), value_of(info.last_write_time)};
}

// The system's own listing, in its directory order.
std::vector<listed> oracle_listing(const sfs::path& directory)
{
    std::vector<listed> entries;
    // Entries are deliberately left unsorted, because the tests compare order as well as content.
    // Directories get size 0 without a call to file_size, which is not meaningful for them and can
    // throw.
    for (const sfs::directory_entry& entry : sfs::directory_iterator(directory))
        entries.push_back({entry.path().filename().string(), expected_type(entry.path()),
                           sfs::is_directory(entry.path()) ? 0 : sfs::file_size(entry.path()),
                           expected_write_time(entry.path())});
    return entries;
}

class Info : public StorageTest {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can use the manager
    // without checking it again.
    void SetUp() override { ASSERT_TRUE(initialize()); }

    // Walks one listing from start to close and returns its rows in the order received. A null
    // handle gives an empty vector and there is nothing to close.
    std::vector<listed> listing(const char* directory)
    {
        std::vector<listed> entries;
        storage::file_info info;
        void* handle = manager().FindFirst(directory, &info);
        if (!handle)
            return entries;
        // FindFirst has already filled the record with the first entry, so it is stored before
        // FindNext is asked for another.
        do
            entries.push_back(listed_from(info));
        while (manager().FindNext(handle, &info));
        EXPECT_FALSE(manager().FindNext(handle, &info)) << "a finished listing stays finished";
        EXPECT_TRUE(manager().FindClose(handle));
        return entries;
    }
};

}  // namespace

TEST_F(Info, MissingPathIsReportedAsMissing)
{
    // The last path goes through a regular file as if it were a directory, a different system
    // error from a name that does not exist, yet it must be reported the same way.
    for (const char* path : {"missing", "missing/deeper", "a.txt/below-a-file"}) {
        write_file(at("a.txt"), "x");
        storage::file_info info;
        // The pattern makes sure that the zeros and the null name checked below were written by
        // the call.
        std::memset(&info, 0xab, sizeof info);
        // The call succeeds even for a missing path; only the type tells the caller that nothing
        // is there.
        ASSERT_TRUE(manager().GetFileInfo(path, &info)) << path;
        EXPECT_EQ(storage::missing, info.type) << path;
        EXPECT_EQ(0u, info.size_low);
        EXPECT_EQ(0u, info.size_high);
        // A missing path carries time zero of the Unix clock, which in these units is the epoch
        // offset and not 0.
        EXPECT_EQ(unix_epoch_in_file_time, value_of(info.creation_time));
        EXPECT_EQ(unix_epoch_in_file_time, value_of(info.last_access_time));
        EXPECT_EQ(unix_epoch_in_file_time, value_of(info.last_write_time));
        EXPECT_EQ(nullptr, info.name);
    }
}

TEST_F(Info, FileInformationMatchesTheSystem)
{
    write_file(at("five.txt"), "12345");
    sfs::create_directory(at("sub"));
    sfs::create_directory(at("sub/inner"));
    write_file(at("sub/inner/deep.txt"), "deep");
    // A sparse file just over 4 GiB shows the high size word.
    { std::ofstream(at("big.bin")); }
    // The size splits into high word 1 and low word 7, as the last row expects. The stream above
    // only creates the empty file that resize_file needs.
    sfs::resize_file(at("big.bin"), 4294967296ull + 7);

    // The argument is the spelling handed to the manager, and relative is the plain path under the
    // root at which the system is asked for the expected write time.
    const struct case_ {
        const char* name;
        const char* argument;
        const char* relative;
        std::int32_t type;
        std::uint32_t size_low;
        std::uint32_t size_high;
    } cases[] = {
        {"file of 5 bytes", "five.txt", "five.txt", storage::regular, 5, 0},
        {"directory", "sub", "sub", storage::directory, 0, 0},
        {"backslash separators", "sub\\inner\\deep.txt", "sub/inner/deep.txt", storage::regular, 4, 0},
        {"leading slash", "/sub/inner", "sub/inner", storage::directory, 0, 0},
        {"prefix //:", "//:five.txt", "five.txt", storage::regular, 5, 0},
        {"dot and doubled slash", "./sub//inner/./deep.txt", "sub/inner/deep.txt", storage::regular, 4, 0},
        {"empty path is the root", "", "", storage::directory, 0, 0},
        {"over 4 GiB", "big.bin", "big.bin", storage::regular, 7, 1},
    };
    const auto now = static_cast<std::uint64_t>(std::time(nullptr));
    const std::uint64_t now_units = unix_epoch_in_file_time + now * 10000000ull;
    for (const case_& row : cases) {
        storage::file_info info;
        ASSERT_TRUE(manager().GetFileInfo(row.argument, &info)) << row.name;
        EXPECT_EQ(row.type, info.type) << row.name;
        EXPECT_EQ(row.size_low, info.size_low) << row.name;
        EXPECT_EQ(row.size_high, info.size_high) << row.name;
        EXPECT_EQ(expected_write_time(at(row.relative)), value_of(info.last_write_time)) << row.name;
        // These two times are not compared with a system value, only held to whole seconds and to
        // within 600000000 units, or 60 seconds, of the present.
        for (const storage::file_time& time : {info.creation_time, info.last_access_time}) {
            EXPECT_EQ(0u, value_of(time) % 10000000u) << row.name;
            EXPECT_LE(value_of(time), now_units + 600000000ull) << row.name;
            EXPECT_GE(value_of(time), now_units - 600000000ull) << row.name;
        }
        EXPECT_EQ(nullptr, info.name) << row.name;
    }
    sfs::remove(at("big.bin"));  // spare the closing snapshot 4 GiB of reading
}

TEST_F(Info, WriteTimeDropsTheFractionOfASecond)
{
    write_file(at("t.txt"), "time");
    const auto whole = std::chrono::floor<std::chrono::seconds>(sfs::file_time_type::clock::now());
    // The fraction is exactly 0.7 seconds, so rounding to the nearest second would land one second
    // too late and be caught.
    sfs::last_write_time(at("t.txt"), whole - std::chrono::hours(1) + std::chrono::milliseconds(700));
    storage::file_info info;
    ASSERT_TRUE(manager().GetFileInfo("t.txt", &info));
    EXPECT_EQ(0u, value_of(info.last_write_time) % 10000000u);
    EXPECT_EQ(expected_write_time(at("t.txt")), value_of(info.last_write_time));
}

TEST_F(Info, ListingMatchesTheSystemsDirectoryOrder)
{
    make_tree(root, {"a=1", "b=22", "sub/", "sub/hidden=no", ".dot=333", "...=4444", "with space=55555"});
    const std::vector<listed> expected = oracle_listing(root);
    // Seven items are made but sub/hidden lies one level down, leaving six. The count also guards
    // the system listing itself, including the odd names .dot and three dots, before it serves as
    // the expectation.
    ASSERT_EQ(6u, expected.size());
    EXPECT_EQ(expected, listing(""));
}

TEST_F(Info, ListingOfASubdirectoryWithBackslashes)
{
    make_tree(root, {"sub/inner/x=1", "sub/inner/y/"});
    EXPECT_EQ(oracle_listing(at("sub/inner")), listing("sub\\inner"));
    EXPECT_EQ(oracle_listing(at("sub/inner")), listing("sub/inner/"));
}

TEST_F(Info, ListingOfTenThousandFiles)
{
    // Sizes cycle from 0 to 6 bytes, so f7 is empty and f13 holds 6; a size attached to the wrong
    // entry is likely to show.
    for (int i = 0; i < 10000; ++i)
        write_file(at("f" + std::to_string(i)), std::string(static_cast<std::size_t>(i % 7), 'x'));
    EXPECT_EQ(oracle_listing(root), listing(""));
}

TEST_F(Info, NothingToListGivesNoHandleAndLeavesTheRecord)
{
    sfs::create_directory(at("empty"));
    write_file(at("file.txt"), "x");
    // An empty directory, a missing path and a regular file all give a null handle, so a caller
    // cannot tell them apart by the result.
    for (const char* path : {"empty", "missing", "file.txt"}) {
        storage::file_info info;
        std::memset(&info, 0xab, sizeof info);
        storage::file_info before = info;
        EXPECT_EQ(nullptr, manager().FindFirst(path, &info)) << path;
        EXPECT_EQ(0, std::memcmp(&before, &info, sizeof info)) << path;
    }
}

TEST_F(Info, EndOfListingLeavesTheRecord)
{
    write_file(at("only"), "1");
    storage::file_info info;
    void* handle = manager().FindFirst("", &info);
    ASSERT_NE(nullptr, handle);
    // The name has to be checked before the memset below, which overwrites the pointer to it.
    EXPECT_STREQ("only", info.name);
    std::memset(&info, 0xab, sizeof info);
    storage::file_info before = info;
    EXPECT_FALSE(manager().FindNext(handle, &info));
    EXPECT_FALSE(manager().FindNext(handle, &info));
    EXPECT_EQ(0, std::memcmp(&before, &info, sizeof info));
    EXPECT_TRUE(manager().FindClose(handle));
}

TEST_F(Info, HandleOutlivesUninitialize)
{
    make_tree(root, {"a=1", "b=2"});
    storage::file_info info;
    void* handle = manager().FindFirst("", &info);
    ASSERT_NE(nullptr, handle);
    // The name is copied into a string at once, because the next FindNext refills the record.
    std::vector<std::string> names{info.name};
    EXPECT_TRUE(manager().Uninitialize());
    EXPECT_TRUE(manager().FindNext(handle, &info));
    names.push_back(info.name);
    EXPECT_FALSE(manager().FindNext(handle, &info));
    EXPECT_TRUE(manager().FindClose(handle));
    // The directory may yield b before a, and this test is about the handle, not the order.
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), names);
}

TEST_F(Info, StreamsOnFilesBelowTheRoot)
{
    write_file(at("in.txt"), "contents");
    storage::IBasicStream<char>* stream = manager().OpenStream("in.txt", 0, storage::in);
    ASSERT_NE(nullptr, stream);
    char buffer[16] = {};
    // Asking for 16 bytes returns the 8 that exist, and the zeroed buffer supplies the terminator
    // for the string comparison.
    EXPECT_EQ(8, stream->Read(buffer, 16));
    EXPECT_STREQ("contents", buffer);
    EXPECT_EQ(0, stream->Release());

    EXPECT_EQ(nullptr, manager().OpenStream("in.txt", 1, storage::in));
    EXPECT_EQ(nullptr, manager().OpenStream("missing.txt", 0, storage::in));

    // The path is not shortened to out.txt by text alone: the missing sub makes the open fail,
    // though the parent step would cancel it.
    stream = manager().OpenStream("sub\\..\\out.txt", 0, storage::out);
    EXPECT_EQ(nullptr, stream) << "sub is missing";
    stream = manager().OpenStream("out.txt", 0, storage::out);
    ASSERT_NE(nullptr, stream);
    EXPECT_EQ(5, stream->Write("hello", 5));
    EXPECT_EQ(0, stream->Release());
    EXPECT_EQ("hello", read_file(at("out.txt")));
}

TEST_F(Info, StreamsRefuseFifosAndDanglingLinks)
{
    // A blocking open of a FIFO for reading waits for a writer, so a manager that simply opened it
    // would hang here instead of failing.
    ASSERT_TRUE(run("mkfifo " + shell_quoted(at("fifo"))));
    sfs::create_symlink(box.path() / "created-through-link", at("dangling"));
    EXPECT_EQ(nullptr, manager().OpenStream("fifo", 0, storage::in));
    EXPECT_EQ(nullptr, manager().OpenStream("dangling", 0, storage::out));
    // Opening a dangling link with creation allowed can create its target, so the null result
    // alone would not prove that nothing was made.
    EXPECT_FALSE(sfs::exists(box.path() / "created-through-link"));
}

// Windows opens no read-only file for writing, and neither does root here.
TEST_F(Info, StreamsDoNotWriteReadOnlyFiles)
{
    // The link is relative and may be made before its target; it resolves to whichever ro.txt the
    // current row has written.
    sfs::create_symlink("ro.txt", at("link"));
    const struct case_ {
        const char* path;
        storage::eOpenMode mode;
        bool opens;
    } cases[] = {
        {"ro.txt", storage::out | storage::trunc, false},
        {"ro.txt", storage::out, false},
        {"ro.txt", storage::app, false},
        {"ro.txt", storage::in | storage::out, false},
        {"link", storage::out | storage::trunc, false},
        {"ro.txt", storage::in, true},
    };
    for (const case_& row : cases) {
        // The read-only file of the previous row is removed first, so that writing it anew does
        // not depend on its permissions.
        sfs::remove(at("ro.txt"));
        write_file(at("ro.txt"), "guarded");
        make_read_only("ro.txt");
        storage::IBasicStream<char>* stream = manager().OpenStream(row.path, 0, row.mode);
        EXPECT_EQ(row.opens, stream != nullptr) << row.path << " mode " << row.mode;
        if (stream)
            stream->Release();
        // A refused open must not have truncated the file on the way, which a null stream alone
        // would not reveal.
        EXPECT_EQ("guarded", read_file(at("ro.txt"))) << row.path << " mode " << row.mode;
    }
}

// Bytes that a Write reports as not written (here the file size limit stops them, as a
// full disk would) never reach the file later, at a Seek or at the last Release: once
// the space is back, writing again stores them once. Only what reached the file during
// the failed Write stays.
TEST_F(Info, AFailedWriteNeverReachesTheFileLater)
{
    const struct case_ {
        const char* name;
        std::uint64_t limit;
        std::string after;
    } cases[] = {
        {"nothing fits", 10, "0123456789again"},
        {"two bytes fit", 12, "0123456789loagain"},
    };
    for (const case_& row : cases) {
        write_file(at("file"), "0123456789");
        storage::IBasicStream<char>* stream = manager().OpenStream("file", 0, storage::in | storage::out);
        ASSERT_NE(nullptr, stream) << row.name;
        ASSERT_EQ(10, stream->Seek(0, storage::end, storage::put)) << row.name;
        {
            // The limit holds only inside this block, so the later write of again finds room. With
            // limit 12 the file grows from 10 to 12 bytes and takes lo, yet Write still reports 0.
            file_size_limit limit(row.limit);
            ASSERT_TRUE(limit.active);
            EXPECT_EQ(0, stream->Write("lost!", 5)) << row.name;
        }
        // Taking the 5 bytes of again off the final text leaves 10 or 12, the file's length after
        // the failed write. Bytes still held in a buffer would push the end to 15.
        const auto reached = static_cast<std::int64_t>(row.after.size() - 5);
        EXPECT_EQ(reached, stream->Seek(0, storage::end, storage::put)) << row.name;
        EXPECT_EQ(5, stream->Write("again", 5)) << row.name;
        EXPECT_EQ(0, stream->Release());
        EXPECT_EQ(row.after, read_file(at("file"))) << row.name;
    }
}

// A child process that the host starts inherits no open stream and no listing.
TEST_F(Info, ChildProcessesInheritNoStreamOrListing)
{
    make_tree(root, {"kept.txt=1", "listed/", "listed/a=1", "listed/b=2"});
    storage::IBasicStream<char>* reading = manager().OpenStream("kept.txt", 0, storage::in);
    storage::IBasicStream<char>* writing = manager().OpenStream("written.txt", 0, storage::out);
    storage::file_info info;
    void* listing = manager().FindFirst("listed", &info);
    ASSERT_NE(nullptr, reading);
    ASSERT_NE(nullptr, writing);
    ASSERT_NE(nullptr, listing);

    // The shell expands its own process number and lists the targets of its open descriptors. The
    // closing true keeps the exit code at 0 even if a readlink fails on a descriptor already gone.
    const test_support::command_result child =
        test_support::run_command({"sh", "-c", "for f in /proc/$$/fd/*; do readlink \"$f\"; done; true"});
    EXPECT_EQ(0, child.exit_code);
    const std::vector<std::string> open_in_child = child.out_lines();
    // An empty list would let the checks below pass without having looked at anything.
    EXPECT_FALSE(open_in_child.empty());
    for (const std::string& target : {at("kept.txt"), at("written.txt"), at("listed")})
        EXPECT_EQ(0, std::count(open_in_child.begin(), open_in_child.end(), target)) << target << " is open in the child";

    // The listing and both streams are closed only now, since they had to be open while the child
    // ran for the check to mean anything.
    EXPECT_TRUE(manager().FindClose(listing));
    EXPECT_EQ(0, reading->Release());
    EXPECT_EQ(0, writing->Release());
}

}  // namespace storage_test
