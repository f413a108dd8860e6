#include <exception>

#include "core/classid.hpp"
#include "core/library_interface.hpp"
#include "core/path_key.hpp"
#include "dyn/library_call.hpp"
#include "modules/core/src/core_manager.hpp"

namespace core {

namespace {

// Every object a manager library's factory makes is its library object.
ILibrary* library_object(dyn::DynamicClass* object)
{
    return static_cast<ILibrary*>(object);
}

}  // namespace

template <template <class, class> class T, class M>
CoreManager<T, M>::~CoreManager()
{
    shutting_down = true;
    // Lowest identifier first: the log manager goes last, after the libraries that log.
    // Each leaves both maps before it is released, so what it asks of this core while it
    // goes finds it gone, and the libraries after it still there.
    // An identifier held here was found in the table when it was loaded: it raises nothing.
    while (!libraries_by_id.empty()) {
        const auto leaving = libraries_by_id.extract(libraries_by_id.begin());
        libraries_by_name.erase(classid::library_name(leaving.key()));
    }
    libraries_by_name.clear();
}

template <template <class, class> class T, class M>
std::int32_t CoreManager<T, M>::GetInterface(std::uint32_t class_id, void** out)
{
    if (!out)
        return 1;  // nowhere to put the manager
    core_lock lock;
    try {
        const classid::class_entry& entry = classid::find_entry(class_id);
        const std::string& class_name = classid::class_name_of(entry);
        if (class_name.empty())
            return 2;
        // What library_name(class_id) gives, without looking the identifier up again.
        const std::string& file_name = classid::library_name_of(entry);
        if (file_name.empty())
            return 3;

        // Read in place: a loaded library's element changes only when the registry goes.
        const auto cached = libraries_by_name.find(file_name);
        if (cached != libraries_by_name.end() && cached->second) {
            dyn::DynamicClass* object = cached->second->ObjectOf(class_name.c_str());
            if (!object)
                return 4;
            *out = library_object(object)->GetInstance();
            return 0;
        }
        // A library loaded while the core goes would outlive it, or serve a manager that
        // is gone already: one released or never loaded is as good as missing then.
        if (shutting_down)
            return 3;

        const std::string path = path_of(path_key::bin_path) + "/" + file_name;
        library_ptr library(new dyn::LibraryHandle);
        if (!library->Open(path.c_str(), true))
            return 3;
        dyn::DynamicClass* object = library->ObjectOf(class_name.c_str());
        if (!object)
            return 4;
        ILibrary* loaded = library_object(object);
        // Until the maps hold it, the library closes as an exception unwinds: what its code
        // raises ends first. SetCore is always accepted by a new library object.
        *out = dyn::call_into_library(library->Path(), [&] {
            loaded->SetCore(this);
            return loaded->GetInstance();
        });
        libraries_by_name[file_name] = library;
        libraries_by_id[class_id] = library;
        return 0;
    } catch (...) {
        return 1;
    }
}

template <template <class, class> class T, class M>
const char* CoreManager<T, M>::GetTypeName()
{
    return "CoreManager";
}

template core_manager::~CoreManager();
template std::int32_t core_manager::GetInterface(std::uint32_t, void**);
template const char* core_manager::GetTypeName();

}  // namespace core
