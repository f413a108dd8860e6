#pragma once

#include <string>
#include <vector>

#include "tests/support/hosted_core.hpp"
#include "tests/support/library_loaded.hpp"

namespace log_test {

using strings = std::vector<std::string>;

// A runnable root in a temporary directory with qel-core and, unless asked not to,
// qel-logger in bin/, and the log files in logs/.
class log_root : public test_support::temp_root {
public:
    explicit log_root(bool with_logger = true) : temp_root({"logs"})
    {
        install_library("qel-core");
        if (with_logger)
            install_library("qel-logger");
    }

    // Copies a library of the build's root into bin/, so that its unload can be seen.
    void install_library(const std::string& name) const { place_library(name, test_support::placement::copy); }

    // Whether the library at this path below the root is mapped in the process.
    bool is_file_loaded(const std::string& relative) const { return platform::is_library_loaded((*this / relative).c_str()); }
};

// qel-core of a root, its own copy, brought up as a host does it: a registry with the root
// as key 1.
class rooted_core : public test_support::hosted_core {
public:
    explicit rooted_core(const log_root& root) : hosted_core(root.str(), root / "bin/qel-core") {}
};

}  // namespace log_test
