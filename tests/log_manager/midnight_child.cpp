// A process whose local midnight is two seconds away: it moves its time zone there, writes
// a line into a file stream and one onto the console, waits until the log manager's timer
// has moved the stream to the new date's file, and writes again.
//   midnight_child <root>      (root holds logs/ and bin/ with qel-logger.so)
// Prints the console's lines, then "files <old file> <new file>". Exits 3 when it came
// too late for its own midnight, 4 when no switch came.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <thread>

#include "tests/log_manager/loaded_logger.hpp"

namespace {

using namespace log_test;

constexpr long seconds_per_day = 24 * 60 * 60;

// A POSIX zone (name, then hours:minutes:seconds west of UTC) whose local time now reads
// `lead` seconds before midnight.
std::string zone_with_midnight_in(long lead)
{
    long offset = (static_cast<long>(std::time(nullptr) % seconds_per_day) + lead) % seconds_per_day;
    if (offset > seconds_per_day / 2)
        offset -= seconds_per_day;
    const long size = std::labs(offset);
    char text[32];
    std::snprintf(text, sizeof text, "QEL%c%02ld:%02ld:%02ld", offset < 0 ? '-' : '+', size / 3600, size / 60 % 60,
                  size % 60);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: midnight_child <root>\n";
        return 2;
    }
    const std::string root = argv[1];
    ::setenv("TZ", zone_with_midnight_in(2).c_str(), 1);
    ::tzset();
    const std::string before = today();
    const std::string logs = root + "/logs";

    test_support::hosted_core core(root);
    void* out = nullptr;
    if (core.core->GetInterface(4, &out) != 0 || !out) {
        std::cerr << "no log manager\n";
        return 1;
    }
    auto* manager = static_cast<logger::ILogManager*>(static_cast<core::IInterface*>(out));
    auto* stream = manager->GetLogStream("Midnight");
    auto* console = manager->GetLogStream("console");
    if (!stream || !console || stream->Write("before midnight\n", 16) != 16) {
        std::cerr << "no stream\n";
        return 1;
    }
    console->Write("console before\n", 15);
    if (today() != before)
        return 3;

    // The switch is done once the old file is closed and the new date's file is open.
    const std::string old_file = logs + "/Midnight-" + before;
    std::string new_file;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        const std::string date = today();
        new_file = logs + "/Midnight-" + date;
        if (date != before && descriptors_on(old_file) == 0 && descriptors_on(new_file) == 1)
            break;
        if (std::chrono::steady_clock::now() > deadline) {
            std::cerr << "no switch\n";
            return 4;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stream->Write("after midnight\n", 15);
    console->Write("console after\n", 14);
    stream->Release();
    std::cout << "files " << old_file << " " << new_file << std::endl;
    return 0;
}
