#pragma once

#include <map>
#include <string>

#include "core/icore.hpp"
#include "dyn/library_handle.hpp"
#include "platform/loki_threading.hpp"

#include <loki/Singleton.h>

namespace core {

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

private:
    dyn::LibraryHandle library;  // empty unless this client loaded the core
    ICore* core_ = nullptr;
    std::map<unsigned, lib_wrapper*> clients;
};

// One core client per library file, made on first need under a recursive class-level
// lock. A request after its destruction at module exit raises "Dead Reference Detected".
using manager_holder = Loki::SingletonHolder<manager, Loki::CreateUsingNew, Loki::DefaultLifetime,
                                             Loki::ClassLevelLockable, platform::recursive_mutex>;

// The path of a key, through this library's core client.
std::string get_path(unsigned key);

// The root prefix of the path at which a core client seeks qel-core; stays empty.
std::string& root_directory();

}  // namespace core
