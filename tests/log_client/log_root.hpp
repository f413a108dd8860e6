#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "tests/support/library_loaded.hpp"
#include "tests/support/temp_dir.hpp"

namespace log_test {

using strings = std::vector<std::string>;

// A runnable root in a temporary directory with qel-core and, unless asked not to,
// qel-logger in bin/, and the log files in logs/.
class log_root {
public:
    explicit log_root(bool with_logger = true)
    {
        std::filesystem::create_directories(dir.path() / "bin");
        std::filesystem::create_directories(dir.path() / "logs");
        install_library("qel-core");
        if (with_logger)
            install_library("qel-logger");
    }

    // Copies a library of the build's root into bin/.
    void install_library(const std::string& name) const
    {
        std::filesystem::copy_file(std::string(QEL_ROOT_DIR) + "/bin/" + name + ".so", dir / ("bin/" + name + ".so"));
    }

    // Whether the library at this path below the root is mapped in the process.
    bool is_file_loaded(const std::string& relative) const { return platform::is_library_loaded((dir / relative).c_str()); }

    std::string str() const { return dir.str(); }
    std::string operator/(const std::string& relative) const { return dir / relative; }

private:
    test_support::temp_dir dir;
};

// qel-core of a root brought up as a host does it: a registry with the root as key 1.
class rooted_core {
public:
    explicit rooted_core(const log_root& root)
    {
        const std::string core_path = root / "bin/qel-core";
        if (!library.Open(core_path.c_str(), true))
            throw std::runtime_error("cannot load " + core_path);
        auto* object = static_cast<core::ISingletonHolder*>(library.ObjectOf("CoreLibrary"));
        core = static_cast<core::ICore*>(object->GetInstance());
        const std::string text = root.str();
        core->SetPath(1, text.data(), static_cast<std::uint32_t>(text.size()));
    }
    rooted_core(const rooted_core&) = delete;
    rooted_core& operator=(const rooted_core&) = delete;
    ~rooted_core() { shut_down(); }

    // Deletes the core's library object, which releases the libraries it loaded, then
    // frees qel-core.
    void shut_down()
    {
        core = nullptr;
        library.Close();
    }

    core::ICore* core = nullptr;

private:
    dyn::LibraryHandle library;
};

}  // namespace log_test
