#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/file_text.hpp"
#include "tests/support/temp_dir.hpp"

namespace test_support {

struct command_result {
    int exit_code = -1;  // -1 when the program did not exit by itself (a crash, a signal)
    std::string out;
    std::string err;

    std::vector<std::string> out_lines() const
    {
        std::vector<std::string> lines;
        std::istringstream text(out);
        for (std::string line; std::getline(text, line);)
            lines.push_back(line);
        return lines;
    }
};

// One word for the shell, whatever it holds: in single quotes, its own quotes escaped.
inline std::string shell_quoted(const std::string& word)
{
    std::string quoted = "'";
    for (char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Runs a program with these arguments, no shell expansion, and collects both its streams.
inline command_result run_command(const std::vector<std::string>& argv)
{
    temp_dir streams;
    std::string command;
    for (const auto& word : argv)
        command += shell_quoted(word) + " ";
    command += "</dev/null >" + shell_quoted(streams / "out") + " 2>" + shell_quoted(streams / "err");

    command_result result;
    const int status = std::system(command.c_str());
    if (status != -1 && WIFEXITED(status))
        result.exit_code = WEXITSTATUS(status);
    result.out = read_file(streams / "out");
    result.err = read_file(streams / "err");
    return result;
}

}  // namespace test_support
