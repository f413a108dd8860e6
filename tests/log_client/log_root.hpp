#pragma once

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/icore.hpp"
#include "core/library_interface.hpp"
#include "dyn/library_handle.hpp"
#include "platform/library_loader.hpp"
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

    // The texts of the lines in the files of the stream "ServiceManager", the earlier date
    // first, each line checked for its header and its CR+LF end.
    strings log_texts() const
    {
        strings files;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path() / "logs")) {
            const std::string name = entry.path().filename().string();
            EXPECT_TRUE(std::regex_match(name, std::regex("ServiceManager-[0-9]{8}"))) << name;
            files.push_back(entry.path().string());
        }
        std::sort(files.begin(), files.end());
        static const std::regex line_form("[0-9]{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{2} "
                                          "[0-9]{2}:[0-9]{2}:[0-9]{2} \\[ServiceManager\\] ([^\r\n]*)");
        strings texts;
        for (const auto& file : files) {
            std::ifstream in(file, std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::size_t at = 0;
            for (std::size_t end; (end = content.find("\r\n", at)) != std::string::npos; at = end + 2) {
                const std::string line = content.substr(at, end - at);
                std::smatch match;
                if (std::regex_match(line, match, line_form))
                    texts.push_back(match[2]);
                else
                    ADD_FAILURE() << "not a whole log line: '" << line << "'";
            }
            EXPECT_EQ(content.size(), at) << "text after the last line end in " << file;
        }
        return texts;
    }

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
