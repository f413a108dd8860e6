#pragma once

#include <string>

#include "dyn/library_handle.hpp"

namespace core {

// The steps that the service and filter registries share to open a plug-in by name below
// the directory of a path key.

// The directory of the key, read through the library's core client, + "/" + name.
std::string plugin_path(unsigned directory_key, const char* name);

// The object of the class from the library at plugin_path, opened into `library` and
// owned by it; null when the name climbs out of the directory, no library opens there or
// its factory makes nothing. `path` is the plugin_path once the name is found not to
// climb, and stays empty otherwise. Raises the core client's error, or the loader's when
// the library has no factory for the class or its factory raised.
dyn::DynamicClass* open_plugin(dyn::LibraryHandle& library, unsigned directory_key, const char* name,
                               const char* class_name, std::string& path);

}  // namespace core
