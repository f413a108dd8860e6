#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string_view>

#include "core/path_key.hpp"
#include "modules/core/src/core_manager.hpp"

namespace core {

namespace {

struct derived_path {
    std::uint32_t key;
    std::string_view suffix;
};

// Keys 2 to 6 in the order they are rewritten: each is the base followed by its suffix.
constexpr derived_path derived_paths[] = {
    {path_key::bin_path, "/bin"},
    {path_key::filters_path, "/filters"},
    {path_key::services_path, "/bin/services"},
    {path_key::storages_path, "/bin/storages"},
    {path_key::logs_path, "/logs"},
};

constexpr std::size_t longest_suffix()
{
    std::size_t longest = 0;
    for (const auto& path : derived_paths)
        longest = std::max(longest, path.suffix.size());
    return longest;
}

// The longest base whose every path, its longest derived one included, GetPath can still
// count with its zero in a signed 32-bit result. Refusing longer bases also keeps an
// oversized length from being read at all.
constexpr std::size_t longest_base = std::numeric_limits<std::int32_t>::max() - 1 - longest_suffix();

}  // namespace

template <template <class, class> class T, class M>
std::int32_t CoreManager<T, M>::GetPath(std::uint32_t key, char* buffer, std::uint32_t size)
{
    core_lock lock;
    const auto found = paths.find(key);
    if (found == paths.end())
        return 0;
    const std::string& text = found->second;
    const std::size_t length = std::min(text.find('\0'), text.size());
    const auto needed = static_cast<std::int32_t>(length + 1);
    // Sizes of 2^31 and more read as negative and copy nothing.
    if (buffer && static_cast<std::int32_t>(size) >= needed) {
        std::memcpy(buffer, text.data(), length);
        buffer[length] = '\0';
    }
    return needed;
}

template <template <class, class> class T, class M>
bool CoreManager<T, M>::SetPath(std::uint32_t key, const char* text, std::uint32_t length)
{
    core_lock lock;
    try {
        std::string& value = paths[key];
        const std::size_t appended = text ? length : 0;
        // A derived key may already hold more than the longest base: test it alone first, so
        // the subtraction cannot wrap around.
        if (value.size() > longest_base || appended > longest_base - value.size())
            throw std::length_error("path text too long");
        if (text)
            value.append(text, length);
        rebuild_paths(value);
        return true;
    } catch (...) {
        return false;
    }
}

template <template <class, class> class T, class M>
std::string CoreManager<T, M>::path_of(std::uint32_t key) const
{
    const auto found = paths.find(key);
    return found == paths.end() ? std::string() : found->second;
}

template <template <class, class> class T, class M>
void CoreManager<T, M>::rebuild_paths(std::string base)
{
    // A copy: the key that was set may be one of those rewritten here.
    for (const auto& path : derived_paths)
        paths[path.key] = std::string(base).append(path.suffix);
}

template std::int32_t core_manager::GetPath(std::uint32_t, char*, std::uint32_t);
template bool core_manager::SetPath(std::uint32_t, const char*, std::uint32_t);
template std::string core_manager::path_of(std::uint32_t) const;
template void core_manager::rebuild_paths(std::string);

}  // namespace core
