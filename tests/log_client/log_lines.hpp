#pragma once

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>

#include <gtest/gtest.h>

#include "tests/log_client/log_root.hpp"
#include "tests/support/file_text.hpp"

namespace log_test {

// The texts of the lines in the files of the stream "ServiceManager", the earlier date
// first, each line checked for its header and its CR+LF end.
inline strings log_texts(const log_root& root)
{
    strings files;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(root / "logs"))) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(std::regex_match(name, std::regex("ServiceManager-[0-9]{8}"))) << name;
        files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    static const std::regex line_form("[0-9]{4}-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-[0-9]{2} "
                                      "[0-9]{2}:[0-9]{2}:[0-9]{2} \\[ServiceManager\\] ([^\r\n]*)");
    strings texts;
    for (const auto& file : files) {
        const std::string content = test_support::read_file(file);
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

}  // namespace log_test
