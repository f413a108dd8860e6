#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/counted_ptr.hpp"
#include "core/icore.hpp"
#include "dyn/library_handle.hpp"
#include "tool/loki_threading.hpp"

namespace core {

// The registry a host obtains from qel-core: loads the manager libraries on first request
// by class identifier, hands them this core, and keeps the directory settings. The
// threading model gives one lock to every registry of this loaded core library.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class CoreManager : public ICore {
public:
    CoreManager() = default;
    CoreManager(const CoreManager&) = delete;
    CoreManager& operator=(const CoreManager&) = delete;
    // Releases the libraries in ascending class identifier; takes no lock.
    ~CoreManager() override;

    // While the registry is destroyed, a library that is not yet released answers as
    // before, and any other gives 3: nothing is loaded then.
    std::int32_t GetInterface(std::uint32_t class_id, void** out) override;
    std::int32_t GetPath(std::uint32_t key, char* buffer, std::uint32_t size) override;
    bool SetPath(std::uint32_t key, const char* text, std::uint32_t length) override;
    const char* GetTypeName() override;

    // The key's whole text, or the empty text; the key is not created. Caller holds the lock.
    std::string path_of(std::uint32_t key) const;

private:
    using core_lock = typename ThreadingModel<CoreManager, MutexPolicy>::Lock;
    using library_ptr = counted_ptr<dyn::LibraryHandle>;

    // Rewrites keys 2 to 6 from the base text. Caller holds the lock.
    void rebuild_paths(std::string base);

    std::map<std::uint32_t, library_ptr> libraries_by_id;
    std::map<std::string, library_ptr> libraries_by_name;
    std::map<std::uint32_t, std::string> paths;
    bool shutting_down = false;  // set by the destructor, for the libraries' own requests
};

using core_manager = CoreManager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace core
