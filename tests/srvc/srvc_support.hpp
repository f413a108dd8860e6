#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/library_loader.hpp"
#include "srvc/service_manager.hpp"
#include "tests/fixtures/services/service_log.hpp"
#include "tests/log_client/log_root.hpp"

namespace srvc_test {

using strings = std::vector<std::string>;

// The fixed signature texts of the service manager's exception lines.
const std::string load_signature =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::LoadService(const char *) throw()";
const std::string get_signature =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::GetService(const char *) throw()";
const std::string unload_signature =
    "bool __thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::UnloadService(const char *,bool) throw()";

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

// Makes an object of the test's reachable from the fixtures through an environment variable.
class environment_pointer {
public:
    environment_pointer(const char* name, const void* object) : name(name)
    {
        ::setenv(name, fixture::address_text(object).c_str(), 1);
    }
    environment_pointer(const environment_pointer&) = delete;
    environment_pointer& operator=(const environment_pointer&) = delete;
    ~environment_pointer() { ::unsetenv(name); }

private:
    const char* name;
};

// The test's service log, watched by every fixture while this lives.
struct watched_log {
    fixture::service_log log;
    environment_pointer pointer{"QEL_SERVICE_LOG", &log};
    strings events() { return log.snapshot(); }
};

// A fresh root, its host and the watched log, in the order they must go.
struct service_setup {
    watched_log watched;
    service_root root;
    host services{root};
};

// Every name of a listing, closed again.
inline strings listed_names(srvc::IServiceManager* services)
{
    strings names;
    core::list_record record;
    if (void* cursor = services->ListFirst(&record)) {
        do
            names.push_back(Loki::Field<0>(record));
        while (services->ListNext(cursor, &record));
        services->ListClose(cursor);
    }
    return names;
}

}  // namespace srvc_test
