#pragma once

#include <string>

#include "core/icore.hpp"
#include "logger/log_manager.hpp"
#include "tests/log_manager/log_support.hpp"
#include "tests/support/hosted_core.hpp"
#include "tests/support/temp_dir.hpp"

namespace log_test {

// The build's qel-logger.so loaded as a host may load a manager library itself: its
// library object is handed the core (when there is one) before the first request.
class loaded_logger : public test_support::loaded_manager<logger::ILogManager> {
public:
    explicit loaded_logger(core::ICore* core)
        : loaded_manager(test_support::built_library("qel-logger"), "LoggerLibrary", core)
    {
    }
};

// A box holding the root (root/logs), so that a path leading out of the root stays
// inside the box where a test can look for it.
class logger_root : public test_support::boxed_root {
public:
    logger_root() { fs::create_directories(root / "logs"); }

    std::string logs() const { return (root / "logs").string(); }
    std::string file_of(const std::string& name) const { return logs() + "/" + name + "-" + today(); }
};

}  // namespace log_test
