#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/path_key.hpp"
#include "modules/core/src/core_manager.hpp"

namespace core {

namespace {

// The longest text whose length GetPath can still report as a signed 32-bit count with its
// zero. Refusing longer texts keeps an oversized length from being read at all.
constexpr std::size_t longest_path = std::numeric_limits<std::int32_t>::max() - 1;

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
        if (text) {
            if (length > longest_path - value.size())
                throw std::length_error("path text too long");
            value.append(text, length);
        }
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
    paths[path_key::bin_path] = base + "/bin";
    paths[path_key::filters_path] = base + "/filters";
    paths[path_key::services_path] = base + "/bin/services";
    paths[path_key::storages_path] = base + "/bin/storages";
    paths[path_key::logs_path] = base + "/logs";
}

template std::int32_t core_manager::GetPath(std::uint32_t, char*, std::uint32_t);
template bool core_manager::SetPath(std::uint32_t, const char*, std::uint32_t);
template std::string core_manager::path_of(std::uint32_t) const;
template void core_manager::rebuild_paths(std::string);

}  // namespace core
