#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>

#include <boost/exception/enable_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "core/error_info.hpp"
#include "core/icore.hpp"
#include "dyn/library_handle.hpp"
#include "tool/loki_threading.hpp"

#include <loki/Singleton.h>

namespace logger {
class manager;
}

namespace core {

// The class identifier that a core client asks the core for, by manager interface.
template <class Interface>
struct interface_class_id;

// Base of the objects a core client makes for other libraries' managers and deletes.
class lib_wrapper {
public:
    virtual ~lib_wrapper() {}
};

// A library's one link to the core registry: takes the core handed to the library, or
// loads qel-core itself and so gives the library a registry of its own.
class manager {
public:
    // Uses core::module_core when set; otherwise loads the core from the root directory.
    manager();
    manager(const manager&) = delete;
    manager& operator=(const manager&) = delete;
    // Client objects first: they may still call into the core that the handle unloads.
    ~manager();

    // Never null. Raises "Can't load library", "Invalid core pointer" or the loader's error.
    ICore* load_core_library(const char* path);

    // The key's path, the empty text when the core holds none.
    std::string get_path(unsigned key);

    // The library's log client, made on the first call; a failed creation is tried again
    // at the next. Defined with the log client, only in the libraries that write log lines.
    logger::manager& get_client();

    // The manager of the interface's class identifier, never null. Raises "Invalid
    // interface pointer" with the core's result when the core gives none.
    template <class Interface>
    Interface* get_interface();

private:
    dyn::LibraryHandle library;  // empty unless this client loaded the core
    ICore* core_ = nullptr;
    std::map<unsigned, lib_wrapper*> clients;
};

// One core client per library file, made on first need under a recursive class-level
// lock. A request after its destruction at module exit raises "Dead Reference Detected".
using manager_holder = Loki::SingletonHolder<manager, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                             Loki::ClassLevelLockable, platform::recursive_mutex>;

// The holder's creation lock, which also serialises the client map and the log client's
// first stream: lines written outside the service registry lock can meet a locked writer.
using creation_lock = Loki::ClassLevelLockable<manager_holder, platform::recursive_mutex>::Lock;

template <class Interface>
Interface* manager::get_interface()
{
    void* out = nullptr;
    const std::int32_t result = core_->GetInterface(interface_class_id<Interface>::value, &out);
    if (result != 0 || !out)
        BOOST_THROW_EXCEPTION(boost::enable_error_info(std::runtime_error("Invalid interface pointer"))
                              << core_retcode_tag(result));
    return static_cast<Interface*>(static_cast<IInterface*>(out));
}

// The path of a key, through this library's core client.
std::string get_path(unsigned key);

// The root prefix of the path at which a core client seeks qel-core; stays empty.
std::string& root_directory();

}  // namespace core
