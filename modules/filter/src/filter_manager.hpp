#pragma once

#include <cstdint>

#include "core/listing.hpp"
#include "core/wrapper_table.hpp"
#include "filter/manager.hpp"
#include "modules/filter/src/filter_wrapper.hpp"
#include "tool/loki_threading.hpp"

namespace filter {

// The filter registry behind IFilterManager. The threading model gives one lock to every
// registry of this library; it is held for the whole of LoadFilter, GetFilter,
// UnloadFilter and ListFirst, plug-in loading and unloading included, and is recursive so
// that a plug-in may call back into the manager on the same thread.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class filter_manager : public IFilterManager {
public:
    filter_manager() = default;
    filter_manager(const filter_manager&) = delete;
    filter_manager& operator=(const filter_manager&) = delete;
    // Unloads every filter, the greatest name first, whatever references are held; takes
    // no lock and calls nothing on the filters.
    ~filter_manager() override = default;

    std::int32_t LoadFilter(const char* name) override;
    std::int32_t UnloadFilter(const char* name, std::uint32_t reserved) override;
    std::int32_t GetFilter(const char* name, IFilter** out) override;
    void* ListFirst(core::list_record* record) override;
    bool ListNext(void* cursor, core::list_record* record) override;
    bool ListClose(void* cursor) override { return core::close_listing(cursor); }
    const char* GetTypeName() override { return "filter_manager"; }

private:
    using registry_lock = typename ThreadingModel<filter_manager, MutexPolicy>::Lock;

    core::wrapper_table<filter_wrapper> registry;
};

using filter_registry = filter_manager<Loki::ClassLevelLockable, platform::recursive_mutex>;

}  // namespace filter
