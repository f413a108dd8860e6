#pragma once

#include <map>
#include <string>

#include "core/counted_ptr.hpp"
#include "modules/srvc/src/servicew.hpp"
#include "platform/loki_threading.hpp"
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
    ~service_manager() override;

    IService* LoadService(const char* name) override;
    IService* GetService(const char* name) override;
    bool UnloadService(const char* name, bool flag) override;
    void* ListFirst(core::list_record* record) override;
    // Without the lock: the cursor shares nothing with the registry.
    bool ListNext(void* cursor, core::list_record* record) override;
    bool ListClose(void* cursor) override;
    const char* GetTypeName() override;

private:
    using wrapper = servicew<Loki::ObjectLevelLockable, MutexPolicy>;
    using holder = core::counted_ptr<wrapper>;
    using registry_lock = typename ThreadingModel<service_manager, MutexPolicy>::Lock;

    std::map<std::string, holder> registry;
};

using default_service_manager = service_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
