// The bytes of a copy through the storage manager: files of every size around the ways
// of copying, files whose size the system does not know, and sparse files, which keep
// their holes (every way of copying gives the same bytes on no more blocks than the
// source holds).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <vector>

#include "tests/native_storage/storage_fixture.hpp"

namespace storage_test {

namespace {

constexpr off_t sparse_size = 64 * 1024 * 1024;
// Data at the start, in the middle and on a partial block; the last 24 MiB are a hole.
const std::vector<off_t> data_offsets = {0, 1024 * 1024, 40 * 1024 * 1024 + 100};

std::int64_t allocated_bytes(const std::string& path)
{
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::int64_t>(status.st_blocks) * 512 : -1;
}

bool same_bytes(const std::string& a, const std::string& b)
{
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> one(1 << 20);
    std::vector<char> two(1 << 20);
    while (first && second) {
        first.read(one.data(), static_cast<std::streamsize>(one.size()));
        second.read(two.data(), static_cast<std::streamsize>(two.size()));
        if (first.gcount() != second.gcount() || !std::equal(one.begin(), one.begin() + first.gcount(), two.begin()))
            return false;
    }
    return first.eof() && second.eof();
}

using SparseCopy = StorageTest;

TEST_F(SparseCopy, EveryCopyKeepsTheHolesAndTheBytes)
{
    ASSERT_TRUE(initialize());
    sfs::create_directory(at("tree"));
    make_sparse(at("tree/sparse"), sparse_size, data_offsets);
    const std::int64_t source_blocks = allocated_bytes(at("tree/sparse"));
    if (source_blocks >= sparse_size / 2)
        GTEST_SKIP() << "this file system keeps no holes";

    for (const copy_way& row : ways_to_copy("sparse")) {
        clear_copies(row);
        EXPECT_TRUE(row.call(manager())) << row.name;
        EXPECT_EQ(sparse_size, static_cast<off_t>(sfs::file_size(at(row.copy)))) << row.name;
        EXPECT_LE(allocated_bytes(at(row.copy)), source_blocks) << row.name;
        EXPECT_TRUE(same_bytes(at("tree/sparse"), at(row.copy))) << row.name;
    }
}

using CopyData = StorageTest;

TEST_F(CopyData, EverySizeCopiesEveryByte)
{
    // Around the small-file buffer and past a kernel copy's pipe.
    const std::size_t sizes[] = {0, 1, 4095, 4096, 8191, 8192, 8193, 65536, 65537, 1000000};
    ASSERT_TRUE(initialize());
    for (const std::size_t size : sizes) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            content[i] = static_cast<char>(i * 2654435761u >> 11);
        write_file(at("source"), content);
        sfs::remove(at("copy"));
        EXPECT_TRUE(manager().CopyFile("source", "copy")) << size;
        EXPECT_EQ(content, read_file(at("copy"))) << size;
    }
}

TEST_F(CopyData, AFileOfUnknownSizeCopiesItsBytes)
{
    // procfs reports a size of 0 for a file that reads as text.
    const std::string expected = read_file("/proc/self/cmdline");
    ASSERT_FALSE(expected.empty());
    loaded_storage whole_system;
    ASSERT_TRUE(whole_system.manager->Initialize("/"));
    EXPECT_TRUE(whole_system.manager->CopyFile("proc/self/cmdline", at("copy").c_str() + 1));
    EXPECT_EQ(expected, read_file(at("copy")));
}

}  // namespace

}  // namespace storage_test
