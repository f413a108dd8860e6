#include "modules/native_storage/src/fill_file_info.hpp"

namespace storage {

namespace {

// The file-system library's numbering of an entry's type.
constexpr std::int32_t status_unknown = 0;
constexpr std::int32_t regular_status = 2;
constexpr std::int32_t directory_status = 3;

std::int32_t file_type_of(std::int32_t status)
{
    switch (status) {
    case regular_status:
        return regular;
    case directory_status:
        return directory;
    case status_unknown:
        return missing;
    default:
        return other;
    }
}

// Seconds since 1970 as 100-nanosecond units since 1601. Unsigned arithmetic: a time
// far outside any file system's range wraps instead of overflowing.
file_time file_time_of(std::int64_t seconds)
{
    const std::uint64_t units = (static_cast<std::uint64_t>(seconds) + 11644473600ull) * 10000000ull;
    return {static_cast<std::uint32_t>(units), static_cast<std::uint32_t>(units >> 32)};
}

}  // namespace

void fill_file_info(boost::filesystem::directory_entry_ex& entry, file_info& out)
{
    if (entry.status() == status_unknown)
        boost::filesystem::refresh_entry_info(entry);
    const boost::filesystem::entry_info& info = entry.info();
    out.type = file_type_of(entry.status());
    out.size_low = info.size_low;
    out.size_high = info.size_high;
    out.creation_time = file_time_of(info.creation_time);
    out.last_access_time = file_time_of(info.last_access_time);
    out.last_write_time = file_time_of(info.last_write_time);
    out.name = info.name.c_str();
}

}  // namespace storage
