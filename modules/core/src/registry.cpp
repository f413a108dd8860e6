#include <exception>

#include "core/classid.hpp"
#include "core/library_interface.hpp"
#include "core/path_key.hpp"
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
    // Every completed load is also held by its identifier, so this frees nothing yet.
    libraries_by_name.clear();
    // Lowest identifier first: the log manager goes last, after the libraries that log.
    while (!libraries_by_id.empty())
        libraries_by_id.erase(libraries_by_id.begin());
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
        const library_ptr& cached = libraries_by_name[file_name];
        if (cached) {
            dyn::DynamicClass* object = cached->ObjectOf(class_name.c_str());
            if (!object)
                return 4;
            *out = library_object(object)->GetInstance();
            return 0;
        }

        const std::string path = path_of(path_key::bin_path) + "/" + file_name;
        library_ptr library(new dyn::LibraryHandle);
        if (!library->Open(path.c_str(), true))
            return 3;
        dyn::DynamicClass* object = library->ObjectOf(class_name.c_str());
        if (!object)
            return 4;
        ILibrary* loaded = library_object(object);
        loaded->SetCore(this);  // always accepted by a new library object
        *out = loaded->GetInstance();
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
