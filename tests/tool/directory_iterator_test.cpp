/*
 * Checks the directory iterator and the search functions beneath it against real files in
 * temporary directories. The Listing fixture builds one mixed tree, which is listed both through
 * the iterator and through std::filesystem, with fs_oracle giving the expected values. The
 * remaining tests build small directories of their own for the edges: paths that cannot be listed,
 * the step past the end, entries that outlive their iterator, sizes above 32 bits, and the return
 * codes of the raw search.
 */
#include <cstring>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <boost/exception/get_error_info.hpp>
#include <boost/throw_exception.hpp>
#include <gtest/gtest.h>

#include "tests/support/temp_dir.hpp"
#include "tests/tool/fs_oracle.hpp"
#include "tool/boost_filesystem_ex/directory_iterator.hpp"

namespace bfs = boost::filesystem;
namespace sfs = std::filesystem;

namespace {

struct listed {
    std::string name;
    std::string path;
    std::int32_t status;
    std::int32_t type;
    std::uint64_t size;

    bool operator==(const listed& other) const
    {
        return name == other.name && path == other.path && status == other.status && type == other.type &&
               size == other.size;
    }
};

// Makes a failed comparison readable; it sits in the namespace of listed, where GoogleTest finds
// it by argument-dependent lookup.
std::ostream& operator<<(std::ostream& out, const listed& entry)
{
    return out << entry.name << " (" << entry.path << ", status " << entry.status << ", type " << entry.type
               << ", size " << entry.size << ")";
}

std::vector<listed> list_with_iterator(const std::string& directory)
{
    std::vector<listed> entries;
    bfs::basic_directory_iterator_ex end;
    // The iterator cannot be copied and has no operator++, so the loop compares with a
    // default-built end and calls increment itself.
    for (bfs::basic_directory_iterator_ex it{bfs::path(directory)}; it != end; it.increment())
        entries.push_back({it->info().name, it->path().string(), it->status(), it->info().type,
                           fs_oracle::size_of(it->info())});
    return entries;
}

// The system's own listing, in readdir order, with the values the iterator must report.
std::vector<listed> list_with_oracle(const std::string& directory)
{
    std::vector<listed> entries;
    for (const sfs::directory_entry& entry : sfs::directory_iterator(directory)) {
        // The iterator takes its status from the type, so one expected value serves both fields.
        const std::int32_t type = fs_oracle::type_of(entry.path());
        entries.push_back({entry.path().filename().string(), directory + "/" + entry.path().filename().string(),
                           type, type, fs_oracle::size_of(entry.path())});
    }
    return entries;
}

// A tree with every kind of entry the listing has to report.
class Listing : public ::testing::Test {
protected:
    void SetUp() override
    {
        fs_oracle::write_file(dir / "a.txt", "hello");
        fs_oracle::write_file(dir / "empty", "");
        fs_oracle::write_file(dir / ".hidden", "abc");
        fs_oracle::write_file(dir / "...", "x");
        sfs::create_directory(dir / "sub");
        fs_oracle::write_file(dir / "sub/inner", "inner");
        sfs::create_directory(dir / ".dotdir");
        sfs::create_symlink("a.txt", dir / "link-to-file");
        sfs::create_symlink("sub", dir / "link-to-dir");
        // Has no target: the oracle expects type 2 and, as the size, the length of the link's
        // text, 7 for "nowhere".
        sfs::create_symlink("nowhere", dir / "dangling");
        // Sizes run from 0 to 39, each different, so an entry paired with another file's numbers
        // shows up. With the nine entries made above directly in the root, the listing holds 49.
        for (int i = 0; i < 40; ++i)
            fs_oracle::write_file(dir / ("file-" + std::to_string(i)), std::string(i, 'z'));
    }

    test_support::temp_dir dir;
};

}  // namespace

TEST_F(Listing, MatchesTheSystemsListingInItsOrder)
{
    const std::vector<listed> expected = list_with_oracle(dir.str());
    ASSERT_EQ(49u, expected.size());
    EXPECT_EQ(expected, list_with_iterator(dir.str()));
}

TEST_F(Listing, NeverListsDotAndDotDotButOtherDotNames)
{
    std::set<std::string> names;
    for (const listed& entry : list_with_iterator(dir.str()))
        names.insert(entry.name);
    EXPECT_EQ(0u, names.count("."));
    EXPECT_EQ(0u, names.count(".."));
    EXPECT_EQ(1u, names.count("..."));
    EXPECT_EQ(1u, names.count(".hidden"));
    EXPECT_EQ(1u, names.count(".dotdir"));
}

TEST_F(Listing, EntriesCarryTheTimesOfTheirFiles)
{
    bfs::basic_directory_iterator_ex end;
    int seen = 0;
    for (bfs::basic_directory_iterator_ex it{bfs::path(dir.str())}; it != end; it.increment(), ++seen) {
        const bfs::entry_info& info = it->info();
        const sfs::path path = dir.path() / info.name;
        SCOPED_TRACE(info.name);
        // Asking for the write time follows the link and would throw here, so the time is only
        // checked to be recent.
        if (info.name == "dangling") {
            EXPECT_TRUE(fs_oracle::near_now(info.last_write_time));
        } else {
            EXPECT_EQ(fs_oracle::write_time_of(path), info.last_write_time);
        }
        EXPECT_TRUE(fs_oracle::near_now(info.last_access_time));
        // Not every file system records a creation time, so a value equal to the last write passes
        // too.
        EXPECT_TRUE(info.creation_time == info.last_write_time || fs_oracle::near_now(info.creation_time));
    }
    EXPECT_EQ(49, seen);
}

TEST_F(Listing, ATrailingSeparatorJoinsWithoutADoubledOne)
{
    bfs::basic_directory_iterator_ex it{bfs::path(dir.str() + "/sub/")};
    ASSERT_TRUE(it != bfs::basic_directory_iterator_ex());
    EXPECT_EQ(dir.str() + "/sub/inner", it->path().string());
}

TEST(DirectoryIterator, UnlistablePathsGiveTheEndAtOnce)
{
    test_support::temp_dir dir;
    sfs::create_directory(dir / "empty");
    fs_oracle::write_file(dir / "file", "data");
    sfs::create_symlink("nowhere", dir / "dangling");
    struct case_ {
        const char* name;
        std::string path;
    } cases[] = {
        {"empty directory", dir / "empty"},
        {"missing path", dir / "missing"},
        {"regular file", dir / "file"},
        {"path through a file", dir / "file/below"},
        {"dangling link", dir / "dangling"},
        {"empty text", ""},
    };
    for (const case_& c : cases) {
        SCOPED_TRACE(c.name);
        bfs::basic_directory_iterator_ex it{bfs::path(c.path)};
        EXPECT_TRUE(it == bfs::basic_directory_iterator_ex());
        // No search was opened, so the entry still has its default values, and a further increment
        // finds a null search and throws.
        EXPECT_EQ(0, it->status());
        EXPECT_TRUE(it->path().empty());
        EXPECT_THROW(it.increment(), std::runtime_error);
    }
}

TEST(DirectoryIterator, OneFileThenEndThenFailedOnIncrement)
{
    test_support::temp_dir dir;
    fs_oracle::write_file(dir / "only", "12345");
    bfs::basic_directory_iterator_ex it{bfs::path(dir.str())};
    ASSERT_TRUE(it != bfs::basic_directory_iterator_ex());
    EXPECT_EQ("only", it->info().name);
    EXPECT_EQ(2, it->status());
    EXPECT_EQ(5u, it->info().size_low);

    // Reaching the end closes the search but leaves the entry alone.
    it.increment();
    EXPECT_TRUE(it == bfs::basic_directory_iterator_ex());
    EXPECT_EQ("only", it->info().name) << "the entry keeps its last value";
    EXPECT_EQ(dir / "only", it->path().string());

    try {
        it.increment();
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ("Failed on increment", error.what());
        // BOOST_THROW_EXCEPTION attaches the file and function to the exception; the stored value
        // is itself a const char*, hence the pointer to a pointer.
        const char* const* file = boost::get_error_info<boost::throw_file>(error);
        ASSERT_NE(nullptr, file);
        // This is __FILE__ at the throw, so it depends on the path under which the build names the
        // source to the compiler.
        EXPECT_EQ("tool/boost_filesystem_ex/directory_iterator.cpp", std::string(*file));
        ASSERT_NE(nullptr, boost::get_error_info<boost::throw_function>(error));
        EXPECT_NE(nullptr, std::strstr(*boost::get_error_info<boost::throw_function>(error), "increment"));
    }
}

TEST(DirectoryIterator, AnEntryKeepsItsPathWhenCopiedOutOrRefreshed)
{
    test_support::temp_dir dir;
    fs_oracle::write_file(dir / "first", "1");
    fs_oracle::write_file(dir / "second", "22");
    bfs::directory_entry_ex copied;
    {
        // The inner scope destroys the iterator, and with it the directory path that its entry
        // points to until the entry's own path is joined.
        bfs::basic_directory_iterator_ex it{bfs::path(dir.str())};
        ASSERT_TRUE(it != bfs::basic_directory_iterator_ex());
        // Either file may be listed first, so the later checks use the copied name rather than a
        // fixed one.
        it.increment();
        copied = *it;
        bfs::refresh_entry_info(*it);
        EXPECT_EQ(dir / copied.info().name, it->path().string()) << "refreshed, it keeps the name it was listed with";
        // A refresh reads the numbers by path and brings no name, so the record's name becomes
        // empty while the path stays.
        EXPECT_TRUE(it->info().name.empty());
    }
    EXPECT_EQ(dir / copied.info().name, copied.path().string()) << "the copy outlives its iterator";
    EXPECT_EQ(2, copied.status());
}

TEST(DirectoryIterator, SizesBeyondFourGibibytesFillTheHighWord)
{
    test_support::temp_dir dir;
    // The size is high * 2^32 + low: 3 * 4294967296 + 7 splits into 3 and 7, while 4294967295
    // still fits the low word.
    struct case_ {
        const char* name;
        std::uint64_t size;
        std::uint32_t high;
        std::uint32_t low;
    } cases[] = {
        {"just below", 4294967295u, 0, 4294967295u},
        {"exactly", 4294967296u, 1, 0},
        {"above", 4294967296u + 5, 1, 5},
        {"far above", 3 * 4294967296u + 7, 3, 7},
    };
    for (const case_& c : cases) {
        std::ofstream(dir / c.name).close();
        sfs::resize_file(dir / c.name, c.size);  // sparse
    }
    int seen = 0;
    for (bfs::basic_directory_iterator_ex it{bfs::path(dir.str())}; it != bfs::basic_directory_iterator_ex();
         it.increment()) {
        // The listing order is not fixed, so entries are matched by name; the count at the end
        // proves that all four were found.
        for (const case_& c : cases) {
            if (it->info().name != c.name)
                continue;
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.high, it->info().size_high);
            EXPECT_EQ(c.low, it->info().size_low);
            ++seen;
        }
    }
    EXPECT_EQ(4, seen);
}

TEST(FindBlock, SearchFunctionsReportTheirStates)
{
    test_support::temp_dir dir;
    sfs::create_directory(dir / "empty");
    sfs::create_directory(dir / "single");
    fs_oracle::write_file(dir / "single/one", "1");

    bfs::entry_info untouched;
    untouched.name = "sentinel";
    untouched.size_low = 77;
    EXPECT_EQ(-1, bfs::next_find_entry(nullptr, untouched));
    EXPECT_EQ(nullptr, bfs::open_find(dir / "empty"));
    EXPECT_EQ(nullptr, bfs::open_find(dir / "missing"));
    bfs::close_find(nullptr);

    bfs::find_block* search = bfs::open_find(dir / "single");
    ASSERT_NE(nullptr, search);
    bfs::entry_info info;
    // Hands out the record that open_find already read; only the next call goes on to meet the
    // end.
    EXPECT_EQ(0, bfs::next_find_entry(search, info));
    EXPECT_EQ("one", info.name);
    EXPECT_EQ(2, info.type);
    // The first round reads on and finds the end, the second is answered from the exhausted flag;
    // neither may touch the record.
    for (int again = 0; again < 2; ++again) {
        bfs::entry_info out = untouched;
        EXPECT_EQ(1, bfs::next_find_entry(search, out));
        EXPECT_EQ("sentinel", out.name);
        EXPECT_EQ(77u, out.size_low);
    }
    bfs::close_find(search);
}
