#pragma once

#include <cstdint>

#include "dyn/library_handle.hpp"
#include "filter/filter.hpp"
#include "platform/loki_threading.hpp"

namespace filter {

// One loaded filter plug-in: keeps its library open, counts the references callers hold
// and passes the filter's own slots straight on, without a lock or a check. The count
// never deletes the wrapper; the registry does, through the virtual destructor.
template <template <class, class> class ThreadingModel, class MutexPolicy>
class filterw : public IFilter {
public:
    // Loads the plug-in, or raises: "Filter not found!", the loader's error for a library
    // without CreateFilter, or the core client's error. A failed load closes the library.
    explicit filterw(const char* name);
    filterw(const filterw&) = delete;
    filterw& operator=(const filterw&) = delete;

    // True when the plug-in gave its filter. Called once, by the constructor.
    bool load_module(const char* name);

    std::int32_t Query(std::uint32_t a, std::uint32_t b) override { return inner->Query(a, b); }
    std::int32_t AddRef() override
    {
        typename lockable::Lock guard(object_lock);
        return ++count;
    }
    std::int32_t Release() override
    {
        typename lockable::Lock guard(object_lock);
        return --count;
    }
    bool Attach(core::IInterface* observer) override { return inner->Attach(observer); }
    bool Detach(core::IInterface* observer) override { return inner->Detach(observer); }
    std::int32_t Apply(const char* text, char* buffer, std::uint32_t size) override
    {
        return inner->Apply(text, buffer, size);
    }

    std::int32_t use_count() const
    {
        typename lockable::Lock guard(object_lock);
        return count;
    }

private:
    using lockable = ThreadingModel<filterw, MutexPolicy>;

    // Destroyed in reverse: the plug-in's objects and library go before the lock.
    lockable object_lock;
    dyn::LibraryHandle library;
    std::int32_t count = 1;   // the registry's own reference
    IFilter* inner = nullptr; // belongs to the plug-in's "Filter" object
};

using filter_wrapper = filterw<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace filter
