#include "modules/filter/src/filter_wrapper.hpp"

#include <stdexcept>
#include <string>

#include "core/library_interface.hpp"
#include "core/module_core.hpp"
#include "core/open_plugin.hpp"
#include "core/path_key.hpp"
#include "dyn/library_call.hpp"

namespace filter {

template <template <class, class> class T, class M>
filterw<T, M>::filterw(const char* name)
{
    if (!load_module(name))
        throw std::logic_error("Filter not found!");
}

template <template <class, class> class T, class M>
bool filterw<T, M>::load_module(const char* name)
{
    std::string path;
    auto* object = static_cast<core::ILibrary*>(
        core::open_plugin(this->library, core::path_key::filters_path, name, "Filter", path));
    // Read after get_path: a core client that loaded a core of its own has stored it.
    if (object)
        this->inner = static_cast<IFilter*>(dyn::call_into_library(path, [object]() -> core::IInterface* {
            return object->SetCore(core::module_core) ? object->GetInstance() : nullptr;
        }));
    return this->inner != nullptr;
}

template class filterw<Loki::ObjectLevelLockable, platform::recursive_mutex>;

}  // namespace filter
