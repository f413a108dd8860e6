#include "modules/srvc/src/servicew.hpp"

#include <stdexcept>
#include <string>

#include "core/module_core.hpp"
#include "core/open_plugin.hpp"
#include "core/path_key.hpp"
#include "dyn/library_call.hpp"
#include "modules/srvc/src/error_lines.hpp"

namespace srvc {

template <template <class, class> class T, class M>
servicew<T, M>::servicew(const char* name)
{
    if (!load_module(name))
        throw std::logic_error("Service not found!");
}

template <template <class, class> class T, class M>
bool servicew<T, M>::load_module(const char* name)
{
    std::string path;
    this->inner = static_cast<IService*>(
        core::open_plugin(this->library, core::path_key::services_path, name, "QelService", path));
    // Read now: a core client made by get_path in open_plugin may have loaded a core of its own.
    if (this->inner && dyn::call_into_library(path, [this] { return this->inner->Initialize(core::module_core); }))
        return true;
    this->inner = nullptr;
    this->library.Close();
    // A climbing name is a plug-in that cannot be opened, named by the path it stands for.
    if (path.empty())
        path = core::plugin_path(core::path_key::services_path, name);
    error_lines::write("Error loading or initializing module ", path);
    return false;
}

template class servicew<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
