#include "modules/filter/src/filter_manager.hpp"

namespace filter {

template <template <class, class> class T, class M>
std::int32_t filter_manager<T, M>::LoadFilter(const char* name)
{
    if (!name)
        return null_argument;
    registry_lock guard;
    try {
        // Null for a loaded name, also when the plug-in loaded it from its SetCore or GetInstance.
        return registry.load(name) ? done : already_loaded;
    } catch (...) {
        return failed;
    }
}

template <template <class, class> class T, class M>
std::int32_t filter_manager<T, M>::UnloadFilter(const char* name, std::uint32_t)
{
    if (!name)
        return null_argument;
    registry_lock guard;
    try {
        filter_wrapper* found = registry.find(name);
        if (!found)
            return not_loaded;
        if (registry.in_use(*found))
            return in_use;
        registry.remove(name);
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
    registry_lock guard;
    try {
        filter_wrapper* found = registry.take(name);
        if (!found)
            return not_loaded;
        *out = found;
        return done;
    } catch (...) {
        return failed;
    }
}

template <template <class, class> class T, class M>
void* filter_manager<T, M>::ListFirst(core::list_record* record)
{
    return core::list_first<registry_lock>(registry, record, [] {});
}

template <template <class, class> class T, class M>
bool filter_manager<T, M>::ListNext(void* cursor, core::list_record* record)
{
    return core::list_next(cursor, record, [] {});
}

template class filter_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace filter
