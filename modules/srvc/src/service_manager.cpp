#include "modules/srvc/src/service_manager.hpp"

#include <iterator>

#include "core/listing.hpp"
#include "modules/srvc/src/error_lines.hpp"

namespace srvc {

template <template <class, class> class T, class M>
service_manager<T, M>::~service_manager()
{
    while (!registry.empty())
        registry.erase(std::prev(registry.end()));
}

template <template <class, class> class T, class M>
IService* service_manager<T, M>::LoadService(const char* name)
{
    if (!name)
        return nullptr;
    registry_lock guard;
    try {
        if (registry.find(name) != registry.end())
            return nullptr;
        holder loaded(new wrapper(name));
        // A plug-in's Initialize may have loaded this very name by calling back: that load
        // stands, and this wrapper goes again with the holder.
        if (!registry.emplace(name, loaded).second)
            return nullptr;
        loaded->AddRef();
        return loaded.get();
    } catch (...) {
        error_lines::write_or_drop("Exception while loading ", name, " at ", error_lines::load_signature);
        return nullptr;
    }
}

template <template <class, class> class T, class M>
IService* service_manager<T, M>::GetService(const char* name)
{
    if (!name)
        return nullptr;
    registry_lock guard;
    try {
        auto found = registry.find(name);
        if (found == registry.end())
            return nullptr;
        found->second->AddRef();
        return found->second.get();
    } catch (...) {
        error_lines::write_or_drop("Exception while getting ", name, " at ", error_lines::get_signature);
        return nullptr;
    }
}

template <template <class, class> class T, class M>
bool service_manager<T, M>::UnloadService(const char* name, bool flag)
{
    if (!name)
        return false;
    registry_lock guard;
    try {
        auto found = registry.find(name);
        if (found == registry.end())
            return false;
        if (found->second->use_count() != 1) {
            error_lines::write("Can't unload ", name, ": service is using");
            return false;
        }
        if (!flag)
            found->second->Control(1, 0);
        registry.erase(found);
        return true;
    } catch (...) {
        error_lines::write_or_drop("Exception on unload ", name, " at ", error_lines::unload_signature);
        return false;
    }
}

template <template <class, class> class T, class M>
void* service_manager<T, M>::ListFirst(core::list_record* record)
{
    if (!record)
        return nullptr;
    registry_lock guard;
    try {
        return core::open_listing(registry, *record);
    } catch (...) {
        error_lines::write_or_drop("Exception at ", error_lines::list_first_signature);
        return nullptr;
    }
}

template <template <class, class> class T, class M>
bool service_manager<T, M>::ListNext(void* cursor, core::list_record* record)
{
    if (!cursor || !record)
        return false;
    try {
        return core::step_listing(*static_cast<core::name_cursor*>(cursor), *record);
    } catch (...) {
        error_lines::write_or_drop("Exception at ", error_lines::list_next_signature);
        return false;
    }
}

template <template <class, class> class T, class M>
bool service_manager<T, M>::ListClose(void* cursor)
{
    delete static_cast<core::name_cursor*>(cursor);
    return true;
}

template <template <class, class> class T, class M>
const char* service_manager<T, M>::GetTypeName()
{
    return "service_manager";
}

template class service_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
