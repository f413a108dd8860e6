#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include <boost/throw_exception.hpp>
#include <loki/HierarchyGenerators.h>
#include <loki/TypeManip.h>
#include <loki/Typelist.h>

// The fixed table of the classes the core registry serves: for each class identifier the
// class name its library creates and the library's bare file name. Compiled into qel-core.
namespace core::classid {

inline constexpr std::uint32_t filter_library = 1;
inline constexpr std::uint32_t service_library = 2;
inline constexpr std::uint32_t storage_library = 3;
inline constexpr std::uint32_t logger_library = 4;

// Field 0 the identifier, 1 the class name, 2 the library file name.
using class_entry = Loki::Tuple<LOKI_TYPELIST_3(std::uint32_t, std::string, std::string)>;

// Identifiers the generated lookup covers; 5 up to here raise, above it there is no entry.
inline constexpr int highest_checked_id = 100;

// Identifier 0, empty texts: stands for every identifier without an entry.
const class_entry& default_entry();

// Reserved identifiers without a class. Kept out of line, so the lookup stays a jump table.
template <int N>
[[gnu::noinline, gnu::cold]] const class_entry& get_entry(Loki::Int2Type<N>)
{
    BOOST_THROW_EXCEPTION(std::runtime_error("Invalid CLASS ID"));
}

template <> const class_entry& get_entry<1>(Loki::Int2Type<1>);
template <> const class_entry& get_entry<2>(Loki::Int2Type<2>);
template <> const class_entry& get_entry<3>(Loki::Int2Type<3>);
template <> const class_entry& get_entry<4>(Loki::Int2Type<4>);

// The entry of an identifier known at run time, built on first use. Raises "Invalid CLASS
// ID" for 5 to 100; every other identifier without an entry gets the default entry.
const class_entry& find_entry(std::uint32_t id);

// The library file name of find_entry(id).
const std::string& library_name(std::uint32_t id);

inline const std::string& class_name_of(const class_entry& entry) { return Loki::Field<1>(entry); }
inline const std::string& library_name_of(const class_entry& entry) { return Loki::Field<2>(entry); }

}  // namespace core::classid
