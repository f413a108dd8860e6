#pragma once

#include <ostream>
#include <string>

#include "logger/log_manager.hpp"

namespace demo {

// Writes one line into the log stream "Demo", then prints the path of its log file for
// today (logs directory, "/Demo-", the local date) and the last line as the file stores it.
void show_log_stream(logger::ILogManager& logs, const std::string& logs_directory, std::ostream& out);

}  // namespace demo
