#include "examples/demo_host/core_host.hpp"

#include "core/library_interface.hpp"
#include "core/path_key.hpp"
#include "dyn/loader_exception.hpp"

namespace demo {

core_host::core_host(const std::string& root)
{
    const std::string path = root + "/bin/qel-core";
    if (!library.Open(path.c_str(), true))
        throw host_error("cannot load qel-core from " + path + " or " + path + ".so");
    try {
        auto* object = static_cast<core::ISingletonHolder*>(library.ObjectOf("CoreLibrary"));
        core = object ? static_cast<core::ICore*>(object->GetInstance()) : nullptr;
    } catch (const dyn::LoaderException& error) {
        throw host_error(path + " is not a qel-core library: " + error.what());
    }
    if (!core)
        throw host_error(path + " gave no core registry");
    if (!core->SetPath(core::path_key::root_path, root.data(), static_cast<std::uint32_t>(root.size())))
        throw host_error("the registry did not take the root " + root);
}

std::string core_host::path(std::uint32_t key)
{
    const std::int32_t length = core->GetPath(key, nullptr, 0);
    if (length <= 0)
        return std::string();
    std::string text(static_cast<std::size_t>(length), '\0');
    // Nothing else sets paths here, so the text cannot have grown since the first call.
    core->GetPath(key, text.data(), static_cast<std::uint32_t>(length));
    return text.c_str();
}

void core_host::shut_down()
{
    core = nullptr;
    library.Close();
}

}  // namespace demo
