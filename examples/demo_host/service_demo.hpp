#pragma once

#include <ostream>
#include <string>

#include "srvc/service_manager.hpp"

namespace demo {

// Loads the sample service, calls it through its wrapper, lists the loaded services,
// unloads it, tries a name with no plug-in, and prints the lines that the service
// manager's log files in the logs directory gained meanwhile.
void show_services(srvc::IServiceManager& services, const std::string& logs_directory, std::ostream& out);

}  // namespace demo
