#pragma once

namespace platform {

using library_module = void*;

// Appended on the loader's second try, where Windows appends ".dll".
inline constexpr const char library_suffix[] = ".so";

// Loads a library privately (RTLD_LOCAL), as a Windows DLL keeps its symbols to itself;
// resolve = false defers symbol binding. Null when the library cannot be loaded.
library_module open_library(const char* path, bool resolve);

// The address of an exported symbol, null when the library has none of that name.
void* find_export(library_module module, const char* name);

// Drops one load of the library; true when the system accepted it.
bool free_library(library_module module);

}  // namespace platform
