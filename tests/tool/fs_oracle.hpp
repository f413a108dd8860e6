#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>

#include <boost/filesystem/operations.hpp>

#include "tool/boost_filesystem_ex/directory_iterator.hpp"
#include "tests/support/file_text.hpp"

// What the system itself says about a file, for comparison with the iterator's entries.
namespace fs_oracle {

using test_support::write_file;

// The entry's expected type and size (following links; a dangling link is the link).
inline std::int32_t type_of(const std::filesystem::path& path)
{
    return std::filesystem::is_directory(path) ? 3 : 2;
}

inline std::uint64_t size_of(const std::filesystem::path& path)
{
    if (std::filesystem::is_directory(path))
        return 0;
    if (std::filesystem::exists(path))
        return std::filesystem::file_size(path);
    return std::filesystem::read_symlink(path).string().size();
}

inline std::uint64_t size_of(const boost::filesystem::entry_info& info)
{
    return (static_cast<std::uint64_t>(info.size_high) << 32) | info.size_low;
}

// Whole seconds of the last write; the system floors, which equals truncation after 1970.
inline std::int64_t write_time_of(const std::filesystem::path& path)
{
    return boost::filesystem::last_write_time(boost::filesystem::path(path.string()));
}

inline bool near_now(std::int64_t seconds)
{
    const std::int64_t now = std::time(nullptr);
    return seconds > now - 300 && seconds < now + 300;
}

}  // namespace fs_oracle
