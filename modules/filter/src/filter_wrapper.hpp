#pragma once

#include "core/counted_wrapper.hpp"
#include "filter/filter.hpp"
#include "tool/loki_threading.hpp"

namespace filter {

// One loaded filter plug-in: keeps its library open, counts the references callers hold
// and passes the filter's own slots straight on, without a lock or a check. The count
// never deletes the wrapper; the registry does, through the virtual destructor.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class filterw : public core::counted_wrapper<IFilter, ThreadingModel, MutexPolicy> {
public:
    // Loads the plug-in, or raises: "Filter not found!", the loader's error for a library
    // without CreateFilter or in place of what the plug-in's CreateFilter, SetCore or
    // GetInstance raised (which ends while the plug-in is loaded), or the core client's
    // error. A failed load closes the library.
    explicit filterw(const char* name);

    // True when the plug-in gave its filter. Called once, by the constructor.
    bool load_module(const char* name);

    bool Attach(core::IInterface* observer) override { return this->inner->Attach(observer); }
    bool Detach(core::IInterface* observer) override { return this->inner->Detach(observer); }
    std::int32_t Apply(const char* text, char* buffer, std::uint32_t size) override
    {
        return this->inner->Apply(text, buffer, size);
    }
};

using filter_wrapper = filterw<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace filter
