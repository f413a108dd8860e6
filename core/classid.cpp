#include "core/classid.hpp"

namespace core::classid {

namespace {

// The entry of identifier Id, filled on the first call and destroyed when qel-core unloads.
template <std::uint32_t Id>
const class_entry& built_entry(const char* class_name, const char* library_file)
{
    static const class_entry entry = [&] {
        class_entry made;
        Loki::Field<0>(made) = Id;
        Loki::Field<1>(made) = class_name;
        Loki::Field<2>(made) = library_file;
        return made;
    }();
    return entry;
}

// Compares the identifier with N, then with N - 1, down to 1: equality only, no index.
template <int N>
struct lookup {
    static const class_entry& find(std::uint32_t id)
    {
        if (id == static_cast<std::uint32_t>(N))
            return get_entry(Loki::Int2Type<N>());
        return lookup<N - 1>::find(id);
    }
};

template <>
struct lookup<0> {
    static const class_entry& find(std::uint32_t) { return default_entry(); }
};

}  // namespace

const class_entry& default_entry()
{
    static class_entry entry;  // identifier 0 from static initialisation, empty texts
    return entry;
}

template <>
const class_entry& get_entry<1>(Loki::Int2Type<1>)
{
    return built_entry<filter_library>("FilterLibrary", "qel-filter");
}

template <>
const class_entry& get_entry<2>(Loki::Int2Type<2>)
{
    return built_entry<service_library>("ServiceLibrary", "qel-srvc");
}

template <>
const class_entry& get_entry<3>(Loki::Int2Type<3>)
{
    return built_entry<storage_library>("StorageLibrary", "qel-storage");
}

template <>
const class_entry& get_entry<4>(Loki::Int2Type<4>)
{
    return built_entry<logger_library>("LoggerLibrary", "qel-logger");
}

// Flattened, the generated chain of comparisons compiles to one jump table.
[[gnu::flatten]] const class_entry& find_entry(std::uint32_t id)
{
    return lookup<highest_checked_id>::find(id);
}

const std::string& library_name(std::uint32_t id)
{
    return library_name_of(find_entry(id));
}

}  // namespace core::classid
