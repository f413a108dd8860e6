#pragma once

#include "core/counted_wrapper.hpp"
#include "tool/loki_threading.hpp"
#include "srvc/service.hpp"

namespace srvc {

// One loaded service plug-in: its library, its object, and the use count of those who hold
// it (1 for the registry). Calls to the service go straight to the plug-in's object.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class servicew : public core::counted_wrapper<IService, ThreadingModel, MutexPolicy> {
public:
    // Loaded from the services directory and started, or an exception: "Service not
    // found!" after the wrapper's own line when the plug-in cannot be opened, makes no
    // object or refuses to start; the loader's error for a missing export, or in place of
    // what the plug-in's factory or Initialize raised, which ends while it is loaded.
    explicit servicew(const char* name);

    // True when the service started. Closes the library again when it did not.
    bool load_module(const char* name);

    bool Initialize(core::ICore* core) override { return this->inner->Initialize(core); }
    std::int32_t Control(std::uint32_t code, std::uint32_t value) override { return this->inner->Control(code, value); }
};

using service_wrapper = servicew<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
