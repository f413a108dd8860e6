#pragma once

#include <cstdint>

// The keys of the core registry's directory settings. Setting any key derives keys 2 to 6
// from its text; the host sets only the root.
namespace core::path_key {

inline constexpr std::uint32_t root_path = 1;
inline constexpr std::uint32_t bin_path = 2;       // root + "/bin": the manager libraries
inline constexpr std::uint32_t filters_path = 3;   // root + "/filters"
inline constexpr std::uint32_t services_path = 4;  // root + "/bin/services"
inline constexpr std::uint32_t storages_path = 5;  // root + "/bin/storages"
inline constexpr std::uint32_t logs_path = 6;      // root + "/logs"

}  // namespace core::path_key
