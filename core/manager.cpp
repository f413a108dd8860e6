#include "core/manager.hpp"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <boost/exception/enable_error_info.hpp>
#include <boost/throw_exception.hpp>

#include "core/error_info.hpp"
#include "core/library_interface.hpp"
#include "core/module_core.hpp"
#include "core/path_key.hpp"
#include "dyn/library_call.hpp"
#include "dyn/loader_exception.hpp"
#include "tool/loki_functor.hpp"

namespace core {

namespace {

const char core_file_name[] = "qel-core";
const char core_class_name[] = "CoreLibrary";
const char bin_suffix[] = "/bin";
const char separator[] = "/";

using path_reader = Loki::Functor<std::int32_t, LOKI_TYPELIST_2(char*, std::uint32_t)>;

// The text of a buffer that the core filled, up to its first zero byte.
std::string text_of(const std::vector<char>& buffer)
{
    return std::string(buffer.data(), ::strnlen(buffer.data(), buffer.size()));
}

}  // namespace

manager::manager()
{
    core_ = module_core;
    if (core_)
        return;
    const std::string& root = root_directory();
    const std::string path = root + bin_suffix + separator + core_file_name;
    core_ = load_core_library(path.c_str());
    // The library's plug-in loaders hand this core on as well.
    module_core = core_;
    core_->SetPath(path_key::root_path, root.data(), static_cast<std::uint32_t>(root.size()));
}

manager::~manager()
{
    for (auto& client : clients)
        delete client.second;
}

ICore* manager::load_core_library(const char* path)
{
    try {
        if (!library.Open(path, true))
            BOOST_THROW_EXCEPTION(boost::enable_error_info(std::runtime_error("Can't load library"))
                                  << library_pathname_tag(path ? path : ""));
        auto* holder = static_cast<ISingletonHolder*>(library.ObjectOf(core_class_name));
        // This client's library closes as an exception unwinds: what its code raises ends first.
        ICore* core = holder ? static_cast<ICore*>(dyn::call_into_library(library.Path(), [holder] {
            return holder->GetInstance();
        })) : nullptr;
        if (!core)
            BOOST_THROW_EXCEPTION(std::runtime_error("Invalid core pointer"));
        return core;
    } catch (const dyn::LoaderException& error) {
        BOOST_THROW_EXCEPTION(error);
    }
}

std::string manager::get_path(unsigned key)
{
    Loki::Functor<std::int32_t, LOKI_TYPELIST_3(std::uint32_t, char*, std::uint32_t)> get(core_, &ICore::GetPath);
    path_reader read(Loki::BindFirst(get, key));

    std::int32_t length = read(nullptr, 0);
    // A path that grew between the two calls leaves the buffer unfilled and answers its new
    // length: ask again with that length rather than read the buffer.
    while (length > 0) {
        std::vector<char> buffer(static_cast<std::size_t>(length));
        const std::int32_t needed = read(buffer.data(), static_cast<std::uint32_t>(length));
        if (needed <= 0)
            break;
        if (needed <= length)
            return text_of(buffer);
        length = needed;
    }
    return std::string();
}

std::string get_path(unsigned key)
{
    return manager_holder::Instance().get_path(key);
}

std::string& root_directory()
{
    static std::string root;
    return root;
}

}  // namespace core
