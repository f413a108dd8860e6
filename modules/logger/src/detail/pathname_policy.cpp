#include "modules/logger/src/detail/pathname_policy.hpp"

#include <stdexcept>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/throw_exception.hpp>

#include "core/manager.hpp"
#include "core/path_key.hpp"
#include "modules/logger/src/detail/local_clock.hpp"

namespace logger::detail {

namespace {

// Whether a path taken below a directory would leave it: at some point its ".."
// components outnumber the names before them. "." and empty components are nothing.
bool leads_out(const std::string& relative)
{
    long depth = 0;
    std::string::size_type start = 0;
    while (start <= relative.size()) {
        std::string::size_type end = relative.find('/', start);
        if (end == std::string::npos)
            end = relative.size();
        const std::string component = relative.substr(start, end - start);
        if (component == "..") {
            if (--depth < 0)
                return true;
        } else if (!component.empty() && component != ".") {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string pathname_policy::log_path(const std::string& name)
{
    const std::string file = name + "-" + date_text(local_now());
    if (leads_out(file))
        BOOST_THROW_EXCEPTION(std::runtime_error("Stream name leads out of the logs directory"));
    return core::get_path(core::path_key::logs_path) + "/" + file;
}

std::string date_text(const platform::local_time& reading)
{
    const boost::gregorian::date date(static_cast<unsigned short>(reading.year),
                                      static_cast<unsigned short>(reading.month),
                                      static_cast<unsigned short>(reading.day));
    return boost::gregorian::to_iso_string(date);
}

}  // namespace logger::detail
