#pragma once

#include <functional>
#include <map>
#include <string>

#include "dyn/dynamic_class.hpp"
#include "platform/library_loader.hpp"

namespace dyn {

// One loaded library and the objects created from it by class name. The handle owns
// those objects and deletes them before it frees the library whose code they run.
class LibraryHandle {
public:
    LibraryHandle() = default;
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;
    ~LibraryHandle();

    // Tries the path as given, then with the platform's library suffix appended. A null or
    // empty path loads nothing.
    bool Open(const char* path, bool resolve);

    // Raises LoaderException "Library is not opened" when nothing is loaded.
    void* FindSymbol(const char* name);

    // The object of class `name` from the export "Create" + name, made once and cached,
    // a null result included. A missing export raises LoaderException at the first call
    // only: its null is cached too, and answered after that. So does a factory that
    // raises: its exception ends here, and a LoaderException goes on in its place.
    DynamicClass* ObjectOf(const char* name);

    // Deletes the objects in ascending class-name order, then frees the library.
    bool Close();

    const std::string& Path() const { return path; }

private:
    platform::library_module module = nullptr;
    std::string path;
    // Transparent: a cached request finds its class by the caller's text, copying nothing.
    std::map<std::string, DynamicClass*, std::less<>> objects;
};

}  // namespace dyn
