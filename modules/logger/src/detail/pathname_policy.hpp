#pragma once

#include <string>

#include "platform/local_time.hpp"

namespace logger::detail {

// Names a log file by stream name and local date: the logs directory (path key 6), "/",
// the name, "-" and the date as eight digits, without extension.
struct pathname_policy {
    // The path for the current local date, which is read before the core is asked for
    // the logs directory. Raises the core client's errors, and refuses a name whose ".."
    // components would lead out of the logs directory.
    static std::string log_path(const std::string& name);
};

// The date of a local reading as eight digits: year, month, day.
std::string date_text(const platform::local_time& reading);

}  // namespace logger::detail
