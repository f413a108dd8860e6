#include "modules/srvc/src/servicew.hpp"

#include <stdexcept>
#include <string>

#include "core/manager.hpp"
#include "core/module_core.hpp"
#include "core/path_key.hpp"
#include "modules/srvc/src/error_lines.hpp"
#include "tool/climbs_out.hpp"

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
    const std::string path = core::get_path(core::path_key::services_path) + "/" + name;
    // A name that climbs out of the services directory is a plug-in that cannot be opened.
    if (!tool::climbs_out(name) && this->library.Open(path.c_str(), true)) {
        this->inner = static_cast<IService*>(this->library.ObjectOf("QelService"));
        // Read now: a core client made by get_path above may have loaded a core of its own.
        if (this->inner && this->inner->Initialize(core::module_core))
            return true;
    }
    this->inner = nullptr;
    this->library.Close();
    error_lines::write("Error loading or initializing module ", path);
    return false;
}

template class servicew<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace srvc
