#pragma once

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "tests/support/file_text.hpp"

namespace log_test {

namespace fs = std::filesystem;

using test_support::read_file;
using test_support::write_file;

// Today's local date as the log files name it: YYYYMMDD.
inline std::string today()
{
    const std::time_t now = std::time(nullptr);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", std::localtime(&now));
    return text;
}

// How many of this process's descriptors are open on the file.
inline int descriptors_on(const std::string& path)
{
    std::error_code error;
    const fs::path file = fs::canonical(path, error);
    if (error)
        return 0;
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error))
        if (fs::read_symlink(entry.path(), error) == file)
            ++found;
    return found;
}

// How many of this process's descriptors are open on a file that was at this path and
// has been removed: the system names it by its old path and " (deleted)".
inline int descriptors_on_removed(const std::string& path)
{
    std::error_code error;
    const fs::path file(path);
    const std::string removed = (fs::canonical(file.parent_path(), error) / file.filename()).string() + " (deleted)";
    int found = 0;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error))
        if (fs::read_symlink(entry.path(), error).string() == removed)
            ++found;
    return found;
}

// The threads of this process.
inline long threads_in_process()
{
    std::error_code error;
    const fs::directory_iterator tasks("/proc/self/task", error);
    return error ? -1 : static_cast<long>(std::distance(tasks, fs::directory_iterator()));
}

// Whether the process comes down to this many threads: a joined thread may still be
// listed for a moment while it exits. Gives up after half a minute.
inline bool threads_come_to(long expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (threads_in_process() != expected) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Everything written to a standard stream while it lives; the library shares the
// process's standard library, so its std::cerr and std::cout are these.
class captured {
public:
    explicit captured(std::ostream& stream) : stream(stream), saved(stream.rdbuf(text.rdbuf())) {}
    captured(const captured&) = delete;
    captured& operator=(const captured&) = delete;
    ~captured() { stream.rdbuf(saved); }

    std::string str() const { return text.str(); }

private:
    std::ostream& stream;
    std::ostringstream text;
    std::streambuf* saved;
};

// How often a text occurs in another.
inline int occurrences(const std::string& text, const std::string& part)
{
    int found = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++found;
    return found;
}

}  // namespace log_test
