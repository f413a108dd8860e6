#pragma once

#include <vector>

#include "core/listing.hpp"
#include "core/wrapper_table.hpp"
#include "modules/srvc/src/servicew.hpp"
#include "tool/loki_threading.hpp"
#include "srvc/service_manager.hpp"

namespace srvc {

// The registry of loaded services by name, exactly as the names were given. The threading
// model gives one lock to every service manager of the library, held for the whole of
// each load, get, unload and the start of a listing, plug-in calls and lines included.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class service_manager : public IServiceManager {
public:
    service_manager() = default;
    service_manager(const service_manager&) = delete;
    service_manager& operator=(const service_manager&) = delete;
    // Unloads every service, the greatest name first, whatever its count; takes no lock
    // and calls nothing on the services.
    ~service_manager() override = default;

    IService* LoadService(const char* name) override;
    IService* GetService(const char* name) override;
    bool UnloadService(const char* name, bool flag) override;
    void* ListFirst(core::list_record* record) override;
    // Without the lock: the cursor shares nothing with the registry.
    bool ListNext(void* cursor, core::list_record* record) override;
    bool ListClose(void* cursor) override { return core::close_listing(cursor); }
    const char* GetTypeName() override { return "service_manager"; }

private:
    using registry_lock = typename ThreadingModel<service_manager, MutexPolicy>::Lock;

    // The services being sent their unload notice, innermost last: an unload of one of
    // them from inside a notice is refused. Declared first so that it outlives the
    // registry, whose services may unload others as they go.
    std::vector<const IService*> in_notice;
    core::wrapper_table<service_wrapper> registry;
};

using service_registry = service_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
