#pragma once

#include <string>
#include <vector>

#include "srvc/service_manager.hpp"
#include "tests/fixtures/services/service_log.hpp"
#include "tests/log_client/log_lines.hpp"
#include "tests/srvc/srvc_root.hpp"
#include "tests/support/event_log.hpp"
#include "tests/support/listing.hpp"

namespace srvc_test {

using strings = std::vector<std::string>;

// The fixed signature texts of the service manager's exception lines.
const std::string load_signature =
    "class srvc::IService *__thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::LoadService(const char *) throw()";
const std::string unload_signature =
    "bool __thiscall srvc::service_manager<class Loki::ClassLevelLockable,class "
    "Loki::RecursiveMutex>::UnloadService(const char *,bool) throw()";

using test_support::environment_pointer;

// The test's service log, watched by every fixture while this lives.
struct watched_log {
    fixture::service_log log;
    environment_pointer pointer{fixture::service_log_variable, &log};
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
    return test_support::listed_names(*services);
}

}  // namespace srvc_test
