/*
 * Checks the single-path read and the entry refresh built on it. The tests make real files in a
 * temporary directory, read them by path and compare the record with known sizes and types or with
 * fs_oracle. Where it matters, the record starts with sentinel values, which show that a
 * successful read leaves the name alone and that a failed one changes nothing. The time test sets
 * exact write times, on an in-memory file system where there is one.
 */
#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"
#include "tests/tool/fs_oracle.hpp"
#include "tool/boost_filesystem_ex/directory_iterator.hpp"

namespace bfs = boost::filesystem;
namespace sfs = std::filesystem;

namespace {

// Every field differs from its default and from the others, so one that is overwritten or swapped
// is noticed.
bfs::entry_info sentinel()
{
    bfs::entry_info info;
    info.name = "keep";
    info.type = 9;
    info.size_low = 11;
    info.size_high = 12;
    info.creation_time = 13;
    info.last_access_time = 14;
    info.last_write_time = 15;
    return info;
}

// Compares all seven fields, so a partial write by a failed read is caught.
bool same(const bfs::entry_info& a, const bfs::entry_info& b)
{
    return a.name == b.name && a.type == b.type && a.size_low == b.size_low && a.size_high == b.size_high &&
           a.creation_time == b.creation_time && a.last_access_time == b.last_access_time &&
           a.last_write_time == b.last_write_time;
}

// Sets the last write to whole seconds (any year) and then adds nanoseconds, without
// depending on the standard library's file clock epoch.
void set_write_time(const sfs::path& path, std::int64_t seconds, std::int64_t nanoseconds = 0)
{
    // The order matters: this call sets whole seconds, and the nanoseconds are then added to the
    // time read back.
    boost::filesystem::last_write_time(bfs::path(path.string()), static_cast<std::time_t>(seconds));
    if (nanoseconds != 0)
        sfs::last_write_time(path, sfs::last_write_time(path) + std::chrono::nanoseconds(nanoseconds));
}

}  // namespace

TEST(ReadFileInfo, ReadsWhatTheSystemReports)
{
    test_support::temp_dir dir;
    fs_oracle::write_file(dir / "five", "12345");
    sfs::create_directory(dir / "sub");
    sfs::create_symlink("five", dir / "link");
    sfs::create_symlink("sub", dir / "dirlink");
    // Links are followed: "link" has the 5 bytes of its target, not the 4 of its text "five", and
    // "dirlink" has the directory's type.
    struct case_ {
        const char* name;
        std::int32_t type;
        std::uint64_t size;
    } cases[] = {
        {"five", 2, 5},
        {"sub", 3, 0},
        {"link", 2, 5},
        {"dirlink", 3, 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        bfs::entry_info info = sentinel();
        ASSERT_EQ(0, bfs::read_file_info(bfs::path(dir / c.name), info));
        EXPECT_EQ("keep", info.name);
        EXPECT_EQ(c.type, info.type);
        EXPECT_EQ(c.size, fs_oracle::size_of(info));
        EXPECT_EQ(fs_oracle::write_time_of(dir.path() / c.name), info.last_write_time);
        EXPECT_TRUE(fs_oracle::near_now(info.last_access_time));
        EXPECT_TRUE(info.creation_time == info.last_write_time || fs_oracle::near_now(info.creation_time));
    }
}

TEST(ReadFileInfo, UnreadablePathsFailAndLeaveTheRecord)
{
    test_support::temp_dir dir;
    fs_oracle::write_file(dir / "file", "x");
    sfs::create_symlink("nowhere", dir / "dangling");
    const char* paths[] = {"missing", "file/below", "dangling", ""};
    for (const char* relative : paths) {
        SCOPED_TRACE(relative);
        bfs::entry_info info = sentinel();
        // An empty name appended to dir would name the directory itself, which can be read, so the
        // empty path is passed as it is.
        const std::string path = *relative ? dir / relative : std::string();
        EXPECT_EQ(-1, bfs::read_file_info(bfs::path(path), info));
        EXPECT_TRUE(same(sentinel(), info));
    }
}

TEST(ReadFileInfo, SparseFileBeyondFourGibibytes)
{
    test_support::temp_dir dir;
    std::ofstream(dir / "big").close();
    // 2^32 + 3 bytes: 1 in the high word, 3 in the low.
    sfs::resize_file(dir / "big", 4294967296u + 3);
    bfs::entry_info info;
    ASSERT_EQ(0, bfs::read_file_info(bfs::path(dir / "big"), info));
    EXPECT_EQ(1u, info.size_high);
    EXPECT_EQ(3u, info.size_low);
}

TEST(ReadFileInfo, TimesAreSecondsSince1970TruncatedTowardZero)
{
    // tmpfs keeps any 64-bit time; ext4 clamps before 1901.
    const bool in_memory = sfs::is_directory("/dev/shm");
    const test_support::temp_dir dir("qel-times-", in_memory ? sfs::path("/dev/shm") : sfs::temp_directory_path());
    const sfs::path file = dir.path() / "t";
    fs_oracle::write_file(file.string(), "t");
    // Seconds and nanoseconds add up to the stored time: -2 plus 0.5 s is -1.5, which truncates to
    // -1 where flooring would give -2; likewise -0.5 becomes 0.
    struct case_ {
        const char* name;
        std::int64_t seconds;
        std::int64_t nanoseconds;
        std::int64_t expected;
    } cases[] = {
        {"epoch", 0, 0, 0},
        {"1601-01-01", -11644473600, 0, -11644473600},
        {"half a second before 1970", -1, 500000000, 0},
        {"1.5 s before 1970", -2, 500000000, -1},
        {"noon and 0.7 s", 1700049600, 700000000, 1700049600},
        {"2038 and beyond", 4102444800, 999999999, 4102444800},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        set_write_time(file, c.seconds, c.nanoseconds);
        // write_time_of floors, so it gives back the seconds that were set even with a fraction
        // added: -1.5 reads as -2. Another answer means that the time was not stored.
        if (fs_oracle::write_time_of(file) != c.seconds) {
            // Only a file system with a narrower time range refuses it; tmpfs keeps all.
            if (in_memory)
                ADD_FAILURE() << "the file system did not keep the time " << c.seconds;
            continue;
        }
        bfs::entry_info info;
        ASSERT_EQ(0, bfs::read_file_info(bfs::path(file.string()), info));
        EXPECT_EQ(c.expected, info.last_write_time);
    }
}

TEST(RefreshEntryInfo, FillsStatusAndInfoFromTheSinglePathRead)
{
    test_support::temp_dir dir;
    fs_oracle::write_file(dir / "five", "12345");
    sfs::create_directory(dir / "sub");
    struct case_ {
        const char* name;
        std::int32_t status;
        std::uint32_t size_low;
    } cases[] = {
        {"five", 2, 5},
        {"sub", 3, 0},
        {"missing", 0, 0},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from sentinel values, so any that survive the refresh show up, even for the
        // missing path.
        bfs::directory_entry_ex entry(bfs::path(dir / c.name), 0, sentinel());
        bfs::refresh_entry_info(entry);
        EXPECT_EQ(c.status, entry.status());
        EXPECT_EQ(c.status, entry.info().type);
        EXPECT_EQ(c.size_low, entry.info().size_low);
        EXPECT_EQ(0u, entry.info().size_high);
        EXPECT_EQ("", entry.info().name);
        EXPECT_EQ(dir / c.name, entry.path().string());
        // A failed read leaves the fresh record's zero; the oracle cannot be asked, as it would
        // throw for a missing file.
        const std::int64_t expected = c.status == 0 ? 0 : fs_oracle::write_time_of(dir.path() / c.name);
        EXPECT_EQ(expected, entry.info().last_write_time);
    }
}
