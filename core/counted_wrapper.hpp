#pragma once

#include <cstdint>

#include "dyn/library_handle.hpp"

namespace core {

// What the service and filter wrappers share: the plug-in's library kept open, the count of
// uses (1 for the registry's own) and the plug-in's object that calls go to. The count never
// deletes the wrapper; the registry does, through the virtual destructor, whatever the count:
// the plug-in's objects go, then its library, then the lock.
template <class Interface, template <class, class> class ThreadingModel, class MutexPolicy>
class counted_wrapper : public Interface {
public:
    counted_wrapper(const counted_wrapper&) = delete;
    counted_wrapper& operator=(const counted_wrapper&) = delete;

    std::int32_t Query(std::uint32_t a, std::uint32_t b) override { return inner->Query(a, b); }
    // The new count, which has no lower bound.
    std::int32_t AddRef() override
    {
        typename object_lockable::Lock guard(object_lock);
        return ++uses;
    }
    std::int32_t Release() override
    {
        typename object_lockable::Lock guard(object_lock);
        return --uses;
    }

    std::int32_t use_count() const
    {
        typename object_lockable::Lock guard(object_lock);
        return uses;
    }

protected:
    counted_wrapper() = default;

    using object_lockable = ThreadingModel<counted_wrapper, MutexPolicy>;

    object_lockable object_lock;  // guards the use count only
    dyn::LibraryHandle library;   // owns the plug-in's objects
    std::int32_t uses = 1;
    Interface* inner = nullptr;   // belongs to the plug-in's objects; never counted or deleted here
};

}  // namespace core
