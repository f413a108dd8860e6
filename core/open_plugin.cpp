#include "core/open_plugin.hpp"

#include "core/manager.hpp"
#include "tool/climbs_out.hpp"

namespace core {

std::string plugin_path(unsigned directory_key, const char* name)
{
    return get_path(directory_key) + "/" + name;
}

dyn::DynamicClass* open_plugin(dyn::LibraryHandle& library, unsigned directory_key, const char* name,
                               const char* class_name, std::string& path)
{
    // Outside text must not reach a library beyond the directory.
    if (tool::climbs_out(name))
        return nullptr;
    path = plugin_path(directory_key, name);
    if (!library.Open(path.c_str(), true))
        return nullptr;
    return library.ObjectOf(class_name);
}

}  // namespace core
