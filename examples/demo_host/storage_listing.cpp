#include "examples/demo_host/storage_listing.hpp"

#include <algorithm>
#include <cstdint>
#include <iomanip>
#include <string>
#include <vector>

namespace demo {

namespace {

struct entry {
    std::string name;
    std::int32_t type;
    std::uint64_t size;
};

const char* type_name(std::int32_t type)
{
    switch (type) {
    case storage::directory:
        return "directory";
    case storage::regular:
        return "file";
    case storage::missing:
        return "missing";
    default:
        return "other";
    }
}

entry entry_of(const storage::file_info& info)
{
    // The name belongs to the find handle only until it moves on: copy it now.
    return {info.name ? info.name : "", info.type, (std::uint64_t(info.size_high) << 32) | info.size_low};
}

}  // namespace

void print_root_listing(storage::IManager& storage, std::ostream& out)
{
    std::vector<entry> entries;
    storage::file_info info{};
    if (void* find = storage.FindFirst("", &info)) {
        do
            entries.push_back(entry_of(info));
        while (storage.FindNext(find, &info));
        storage.FindClose(find);
    }
    std::sort(entries.begin(), entries.end(), [](const entry& a, const entry& b) { return a.name < b.name; });

    out << "root listing: " << entries.size() << (entries.size() == 1 ? " entry\n" : " entries\n");
    for (const auto& e : entries)
        out << "  " << std::left << std::setw(9) << type_name(e.type) << std::right << std::setw(12) << e.size
            << "  " << e.name << '\n';
}

}  // namespace demo
