#include "modules/srvc/src/service_manager.hpp"

#include <algorithm>
#include <vector>

#include "modules/srvc/src/error_lines.hpp"

namespace srvc {

namespace {

// Marks a service as being sent its unload notice for as long as it lives.
class notice_mark {
public:
    notice_mark(std::vector<const IService*>& marks, const IService* service) : marks(marks)
    {
        marks.push_back(service);
    }
    notice_mark(const notice_mark&) = delete;
    notice_mark& operator=(const notice_mark&) = delete;
    ~notice_mark() { marks.pop_back(); }

private:
    std::vector<const IService*>& marks;
};

}  // namespace

template <template <class, class> class T, class M>
IService* service_manager<T, M>::LoadService(const char* name)
{
    if (!name)
        return nullptr;
    registry_lock guard;
    try {
        // Null for a loaded name, also when the plug-in's Initialize loaded it by calling back.
        service_wrapper* loaded = registry.load(name);
        if (loaded)
            loaded->AddRef();
        return loaded;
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
        return registry.take(name);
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
        service_wrapper* found = registry.find(name);
        // An unload from inside the service's own notice would free the code that runs it.
        if (!found || std::find(in_notice.begin(), in_notice.end(), found) != in_notice.end())
            return false;
        if (!flag && !registry.in_use(*found)) {
            notice_mark mark(in_notice, found);
            found->Control(1, 0);
        }
        // The notice may have called back, and taken a use of its own.
        if (registry.find(name) != found || registry.in_use(*found)) {
            error_lines::write("Can't unload ", name, ": service is using");
            return false;
        }
        registry.remove(name);
        return true;
    } catch (...) {
        error_lines::write_or_drop("Exception on unload ", name, " at ", error_lines::unload_signature);
        return false;
    }
}

template <template <class, class> class T, class M>
void* service_manager<T, M>::ListFirst(core::list_record* record)
{
    return core::list_first<registry_lock>(
        registry, record, [] { error_lines::write_or_drop("Exception at ", error_lines::list_first_signature); });
}

template <template <class, class> class T, class M>
bool service_manager<T, M>::ListNext(void* cursor, core::list_record* record)
{
    return core::list_next(
        cursor, record, [] { error_lines::write_or_drop("Exception at ", error_lines::list_next_signature); });
}

template class service_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
