#include "dyn/library_handle.hpp"

#include "dyn/library_call.hpp"
#include "dyn/loader_exception.hpp"

namespace dyn {

LibraryHandle::~LibraryHandle()
{
    Close();
}

bool LibraryHandle::Open(const char* p, bool resolve)
{
    // An empty name loads nothing on Windows; dlopen would answer the program itself.
    if (!p || !*p)
        return false;
    module = platform::open_library(p, resolve);
    if (!module)
        module = platform::open_library((std::string(p) + platform::library_suffix).c_str(), resolve);
    if (module)
        path = p;
    return module != nullptr;
}

void* LibraryHandle::FindSymbol(const char* name)
{
    if (!module)
        throw LoaderException("Library is not opened");
    return platform::find_export(module, name);
}

DynamicClass* LibraryHandle::ObjectOf(const char* name)
{
    auto cached = objects.find(name);
    if (cached != objects.end())
        return cached->second;

    const std::string class_name(name);

    auto factory = reinterpret_cast<factory_function>(FindSymbol(("Create" + class_name).c_str()));
    // The cache element exists before the factory runs, so a made object is never lost
    // to a failed insertion.
    auto slot = objects.emplace(class_name, nullptr).first;
    if (!factory)
        throw LoaderException("Class `" + class_name + "` not found in " + path);
    slot->second = call_into_library(path, factory);
    return slot->second;
}

bool LibraryHandle::Close()
{
    for (auto& entry : objects)
        delete entry.second;
    objects.clear();

    bool freed = true;
    if (module) {
        freed = platform::free_library(module);
        module = nullptr;
    }
    path.clear();
    return freed;
}

}  // namespace dyn
