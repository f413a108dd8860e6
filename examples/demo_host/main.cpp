// The demo host: brings up qel-core on a root directory, prints the directory settings,
// asks for each manager, puts every manager it got to work (the sample filter and service,
// the root listing, a log line), and shuts down in the framework's order.
//   demo_host [root directory]     (default: the runnable root the build lays out)
#include <cstdint>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>

#include "examples/demo_host/core_host.hpp"
#include "examples/demo_host/filter_demo.hpp"
#include "examples/demo_host/log_demo.hpp"
#include "examples/demo_host/service_demo.hpp"
#include "examples/demo_host/storage_listing.hpp"
#include "filter/manager.hpp"
#include "logger/log_manager.hpp"
#include "storage/manager.hpp"

namespace {

struct manager_class {
    std::uint32_t id;
    const char* name;
};

const manager_class manager_classes[] = {
    {1, "filter manager"}, {2, "service manager"}, {3, "storage manager"}, {4, "log manager"}};
const std::uint32_t filter_class = 1, service_class = 2, storage_class = 3, log_class = 4;

const char* outcome(std::int32_t code, bool got_manager)
{
    switch (code) {
    case 0:
        return got_manager ? "got the manager" : "its library could not create the manager";
    case 1:
        return "failed while loading";
    case 2:
        return "no such class";
    case 3:
        return "not installed";
    case 4:
        return "its library gave no library object";
    default:
        return "unexpected result";
    }
}

void check_root(const std::string& root)
{
    std::error_code error;
    if (root.empty() || !std::filesystem::exists(root, error))
        throw demo::host_error("root directory '" + root + "' does not exist");
    if (!std::filesystem::is_directory(root, error))
        throw demo::host_error("root '" + root + "' is not a directory");
}

int run(const std::string& root)
{
    check_root(root);
    demo::core_host host(root);
    std::cout << "root: " << root << '\n';
    for (std::uint32_t key = 1; key <= 6; ++key)
        std::cout << "path " << key << ": " << host.path(key) << '\n';

    // The managers the registry handed out, by class identifier; null where it gave none.
    core::IInterface* managers[5] = {};
    for (const auto& manager : manager_classes) {
        void* out = nullptr;
        const std::int32_t code = host.registry().GetInterface(manager.id, &out);
        const bool got_manager = code == 0 && out;
        std::cout << "class " << manager.id << " (" << manager.name << "): code " << code << ", "
                  << outcome(code, got_manager) << '\n';
        if (got_manager)
            managers[manager.id] = static_cast<core::IInterface*>(out);
    }

    // Each manager at work, in the order of its class identifier.
    if (auto* filters = static_cast<filter::IFilterManager*>(managers[filter_class]))
        demo::show_filters(*filters, std::cout);
    if (auto* services = static_cast<srvc::IServiceManager*>(managers[service_class]))
        demo::show_services(*services, host.path(6), std::cout);
    if (auto* storage = static_cast<storage::IManager*>(managers[storage_class])) {
        if (!storage->Initialize(root.c_str()))
            throw demo::host_error("the storage manager did not take the root " + root);
        demo::print_root_listing(*storage, std::cout);
    }
    if (auto* logs = static_cast<logger::ILogManager*>(managers[log_class]))
        demo::show_log_stream(*logs, host.path(6), std::cout);
    host.shut_down();
    std::cout << "shut down\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::cerr << "usage: demo_host [root directory]\n";
        return 2;
    }
    const std::string root = argc == 2 ? argv[1] : QEL_ROOT_DIR;
    try {
        return run(root);
    } catch (const std::exception& error) {
        std::cout.flush();
        std::cerr << "demo_host: " << error.what() << '\n';
        return 1;
    }
}
