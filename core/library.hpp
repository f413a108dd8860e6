#pragma once

#include <new>

#include <boost/shared_ptr.hpp>

#include "core/library_interface.hpp"
#include "core/module_core.hpp"
#include "dyn/export.hpp"

namespace core {

// The object a library's factory returns: takes the core once and owns the manager,
// made on first request. Callers serialise it; it takes no lock.
template <class Impl, class Iface>
class Library : public ILibrary {
public:
    IInterface* GetInstance() override
    {
        if (!instance) {
            try {
                instance.reset(new Impl);
            } catch (...) {
                return nullptr;  // the next call tries again
            }
        }
        return static_cast<Iface*>(instance.get());
    }

    bool SetCore(ICore* core) override
    {
        if (core_taken || !core)
            return false;
        module_core = core;
        core_taken = true;
        return true;
    }

private:
    boost::shared_ptr<Impl> instance;
    bool core_taken = false;
};

}  // namespace core

// Defines the library's one export, "Create" + class name, returning a new library
// object or null; no exception leaves it.
#define QEL_LIBRARY_FACTORY(factory_name, ...)                     \
    QEL_EXPORT ::dyn::DynamicClass* factory_name()                 \
    {                                                              \
        try {                                                      \
            return new (std::nothrow) __VA_ARGS__;                 \
        } catch (...) {                                            \
            return nullptr;                                        \
        }                                                          \
    }
