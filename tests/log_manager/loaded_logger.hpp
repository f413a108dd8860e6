#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "logger/log_manager.hpp"
#include "tests/log_manager/log_support.hpp"
#include "tests/support/temp_dir.hpp"

namespace log_test {

// A registry of the build's qel-core, given a root as a host gives it.
class host_core {
public:
    explicit host_core(const std::string& root)
    {
        if (!handle.Open(QEL_ROOT_DIR "/bin/qel-core", true))
            throw std::runtime_error("cannot load qel-core");
        auto* holder = static_cast<core::ISingletonHolder*>(handle.ObjectOf("CoreLibrary"));
        core = static_cast<core::ICore*>(holder->GetInstance());
        core->SetPath(1, root.data(), static_cast<std::uint32_t>(root.size()));
    }

    dyn::LibraryHandle handle;
    core::ICore* core = nullptr;
};

// The build's qel-logger.so loaded as a host may load a manager library itself: its
// library object is handed the core (when there is one) before the first request.
class loaded_logger {
public:
    explicit loaded_logger(core::ICore* core)
    {
        if (!handle.Open(QEL_ROOT_DIR "/bin/qel-logger", true))
            throw std::runtime_error("cannot load qel-logger");
        library = static_cast<core::ILibrary*>(static_cast<core::IInterface*>(handle.ObjectOf("LoggerLibrary")));
        if (core)
            library->SetCore(core);
        manager = static_cast<logger::ILogManager*>(library->GetInstance());
        if (!manager)
            throw std::runtime_error("qel-logger gives no log manager");
    }

    // Deletes the library object, and with it the manager, then frees the library.
    void unload() { handle.Close(); }

    logger::ILogManager* operator->() const { return manager; }

    dyn::LibraryHandle handle;
    core::ILibrary* library = nullptr;
    logger::ILogManager* manager = nullptr;
};

// A box holding the root (root/logs), so that a path leading out of the root stays
// inside the box where a test can look for it.
class logger_root {
public:
    logger_root() : root(box.path() / "root") { fs::create_directories(root / "logs"); }

    std::string logs() const { return (root / "logs").string(); }
    std::string file_of(const std::string& name) const { return logs() + "/" + name + "-" + today(); }

    test_support::temp_dir box;
    fs::path root;
};

}  // namespace log_test
