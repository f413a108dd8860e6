#include "core/classid.hpp"

namespace core::classid {

namespace {

class_entry make_entry(std::uint32_t id, const char* class_name, const char* library_file)
{
    class_entry entry;
    Loki::Field<0>(entry) = id;
    Loki::Field<1>(entry) = class_name;
    Loki::Field<2>(entry) = library_file;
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

// Each entry is built by the first lookup that reaches it and destroyed when qel-core unloads.
const class_entry& default_entry()
{
    static class_entry entry;  // identifier 0 from static initialisation, empty texts
    return entry;
}

template <>
const class_entry& get_entry<1>(Loki::Int2Type<1>)
{
    static const class_entry entry = make_entry(filter_library, "FilterLibrary", "qel-filter");
    return entry;
}

template <>
const class_entry& get_entry<2>(Loki::Int2Type<2>)
{
    static const class_entry entry = make_entry(service_library, "ServiceLibrary", "qel-srvc");
    return entry;
}

template <>
const class_entry& get_entry<3>(Loki::Int2Type<3>)
{
    static const class_entry entry = make_entry(storage_library, "StorageLibrary", "qel-storage");
    return entry;
}

template <>
const class_entry& get_entry<4>(Loki::Int2Type<4>)
{
    static const class_entry entry = make_entry(logger_library, "LoggerLibrary", "qel-logger");
    return entry;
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
