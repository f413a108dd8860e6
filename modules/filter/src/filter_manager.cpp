#include "modules/filter/src/filter_manager.hpp"

#include <iterator>

#include "core/listing.hpp"

namespace filter {

template <template <class, class> class T, class M>
filter_manager<T, M>::~filter_manager()
{
    while (!registry.empty())
        registry.erase(std::prev(registry.end()));
}

template <template <class, class> class T, class M>
std::int32_t filter_manager<T, M>::LoadFilter(const char* name)
{
    if (!name)
        return null_argument;
    registry_lock lock;
    try {
        if (registry.find(name) != registry.end())
            return already_loaded;
        wrapper_ptr wrapper(new filter_wrapper(name));
        // A plug-in that loaded this very name from its SetCore or GetInstance got there
        // first; this wrapper goes again with its holder.
        if (!registry.emplace(name, wrapper).second)
            return already_loaded;
        return done;
    } catch (...) {
        return failed;
    }
}

template <template <class, class> class T, class M>
std::int32_t filter_manager<T, M>::UnloadFilter(const char* name, std::uint32_t)
{
    if (!name)
        return null_argument;
    registry_lock lock;
    try {
        auto found = registry.find(name);
        if (found == registry.end())
            return not_loaded;
        if (found->second->use_count() != 1)
            return in_use;
        // The node leaves the map before the plug-in goes, so the plug-in may call back.
        registry.erase(found);
        return done;
    } catch (...) {
        return failed;
    }
}

template <template <class, class> class T, class M>
std::int32_t filter_manager<T, M>::GetFilter(const char* name, IFilter** out)
{
    if (!name || !out)
        return null_argument;
    registry_lock lock;
    try {
        auto found = registry.find(name);
        if (found == registry.end())
            return not_loaded;
        found->second->AddRef();
        *out = found->second.get();
        return done;
    } catch (...) {
        return failed;
    }
}

template <template <class, class> class T, class M>
void* filter_manager<T, M>::ListFirst(core::list_record* record)
{
    if (!record)
        return nullptr;
    registry_lock lock;
    try {
        return core::open_listing(registry, *record);
    } catch (...) {
        return nullptr;
    }
}

template <template <class, class> class T, class M>
bool filter_manager<T, M>::ListNext(void* cursor, core::list_record* record)
{
    if (!cursor || !record)
        return false;
    try {
        return core::step_listing(*static_cast<core::name_cursor*>(cursor), *record);
    } catch (...) {
        return false;
    }
}

template <template <class, class> class T, class M>
bool filter_manager<T, M>::ListClose(void* cursor)
{
    delete static_cast<core::name_cursor*>(cursor);
    return true;
}

template <template <class, class> class T, class M>
const char* filter_manager<T, M>::GetTypeName()
{
    return "filter_manager";
}

template class filter_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace filter
