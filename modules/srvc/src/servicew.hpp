#pragma once

#include <cstdint>

#include "dyn/library_handle.hpp"
#include "platform/loki_threading.hpp"
#include "srvc/service.hpp"

namespace srvc {

// One loaded service plug-in: its library, its object, and the use count of those who hold
// it (1 for the registry). Calls to the service go straight to the plug-in's object.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class servicew : public IService {
public:
    // Loaded from the services directory and started, or an exception: "Service not
    // found!" after the wrapper's own line when the plug-in cannot be opened, makes no
    // object or refuses to start; a missing export or a raising Initialize passes as is.
    explicit servicew(const char* name);
    servicew(const servicew&) = delete;
    servicew& operator=(const servicew&) = delete;
    // Whatever the count: the plug-in's object is deleted, then its library freed.
    ~servicew() override = default;

    // True when the service started. Closes the library again when it did not.
    bool load_module(const char* name);

    std::int32_t Query(std::uint32_t a, std::uint32_t b) override { return service->Query(a, b); }
    // The new count. Neither deletes the wrapper, and the count has no lower bound.
    std::int32_t AddRef() override;
    std::int32_t Release() override;
    bool Initialize(core::ICore* core) override { return service->Initialize(core); }
    std::int32_t Control(std::uint32_t code, std::uint32_t value) override { return service->Control(code, value); }

    std::int32_t use_count() const;

private:
    using object_lockable = ThreadingModel<servicew, MutexPolicy>;

    object_lockable object_lock;  // guards the use count only
    dyn::LibraryHandle library;   // owns the plug-in's object
    std::int32_t uses = 1;
    IService* service = nullptr;
};

using service_wrapper = servicew<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
