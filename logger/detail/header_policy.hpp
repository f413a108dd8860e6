#pragma once

#include <string>

namespace logger::detail {

// The start of every log line: the local time to the second and the client name,
// "2026-Dec-31 09:05:41 [ServiceManager] ".
struct header_policy {
    static std::string header(const std::string& name);
};

}  // namespace logger::detail
