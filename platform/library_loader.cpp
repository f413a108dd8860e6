/*
 * Hands the dynamic loader's handles and null results through unchanged, and turns dlclose's zero
 * into true.
 */
#include "platform/library_loader.hpp"

#include <dlfcn.h>

namespace platform {

library_module open_library(const char* path, bool resolve)
{
    return ::dlopen(path, (resolve ? RTLD_NOW : RTLD_LAZY) | RTLD_LOCAL);
}

void* find_export(library_module module, const char* name)
{
    return ::dlsym(module, name);
}

bool free_library(library_module module)
{
    return ::dlclose(module) == 0;
}

}  // namespace platform
