#include "modules/logger/src/detail/report.hpp"

#include <exception>
#include <iostream>
#include <string>

#include <boost/exception/diagnostic_information.hpp>

#include "platform/pipe_signal.hpp"

namespace logger::detail {

void report_current_exception(const char* signature) noexcept
{
    try {
        std::string text;
        try {
            throw;
        } catch (const boost::exception& error) {
            text = boost::diagnostic_information(error);
        } catch (const std::exception& error) {
            text = error.what();
        } catch (...) {
            text = "Unknown exception";
        }
        const std::string report = "[ at " + std::string(signature) + " ]: " + text + "\n";
        // Standard error may be a pipe whose reader has gone. Flushed inside the guard,
        // whatever buffering the host has given std::cerr, so no byte goes out later.
        platform::without_pipe_signal([&] {
            std::cerr.write(report.data(), static_cast<std::streamsize>(report.size()));
            std::cerr.flush();
        });
    } catch (...) {
    }
}

}  // namespace logger::detail
