#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "srvc/service_manager.hpp"
#include "tests/log_client/log_root.hpp"

namespace srvc_test {

const std::string service_fixtures = std::string(QEL_FIXTURE_DIR) + "/services";

// A runnable root with qel-srvc besides, and plug-ins in bin/services/.
class service_root : public log_test::log_root {
public:
    explicit service_root(bool with_logger = true) : log_root(with_logger)
    {
        std::filesystem::create_directories(*this / "bin/services");
        install_library("qel-srvc");
    }

    // Copies a service fixture (recorder, refuses, ...) into bin/services/ as <name>.so.
    void install(const std::string& fixture, const std::string& name) const { install_file(fixture_file(fixture), name); }

    void install_file(const std::string& file, const std::string& name) const
    {
        const std::filesystem::path target = *this / ("bin/services/" + name + ".so");
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(file, target, std::filesystem::copy_options::overwrite_existing);
    }

    static std::string fixture_file(const std::string& fixture) { return service_fixtures + "/" + fixture + ".so"; }

    // The path the wrapper's line names: without the suffix.
    std::string service_path(const std::string& name) const { return *this / ("bin/services/" + name); }
    bool is_loaded(const std::string& name) const { return is_file_loaded("bin/services/" + name + ".so"); }
};

// The root's core and the service manager it hands out.
class host : public log_test::rooted_core {
public:
    explicit host(const service_root& root) : rooted_core(root)
    {
        void* out = nullptr;
        if (core->GetInterface(2, &out) != 0 || !out)
            throw std::runtime_error("no service manager");
        services = static_cast<srvc::IServiceManager*>(static_cast<core::IInterface*>(out));
    }

    srvc::IServiceManager* operator->() const { return services; }

    void shut_down()
    {
        services = nullptr;
        rooted_core::shut_down();
    }

    srvc::IServiceManager* services = nullptr;
};

}  // namespace srvc_test
