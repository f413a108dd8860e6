#include "modules/logger/src/detail/report.hpp"

#include <exception>
#include <iostream>
#include <string>

#include <boost/exception/diagnostic_information.hpp>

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
        std::cerr << "[ at " << signature << " ]: " << text << "\n";
    } catch (...) {
    }
}

}  // namespace logger::detail
