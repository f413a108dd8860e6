#pragma once

#include <dlfcn.h>

// A look at what the loader holds, for tests only; named in the loader's namespace.
namespace platform {

// Whether the library at this path is mapped in the process, without loading it.
inline bool is_library_loaded(const char* path)
{
    void* module = ::dlopen(path, RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!module)
        return false;
    ::dlclose(module);
    return true;
}

}  // namespace platform
