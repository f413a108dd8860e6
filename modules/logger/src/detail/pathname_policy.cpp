#include "modules/logger/src/detail/pathname_policy.hpp"

#include <stdexcept>

#include <boost/date_time/gregorian/gregorian.hpp>
#include <boost/throw_exception.hpp>

#include "core/manager.hpp"
#include "core/path_key.hpp"
#include "modules/logger/src/detail/local_clock.hpp"
#include "tool/climbs_out.hpp"

namespace logger::detail {

std::string pathname_policy::log_path(const std::string& name)
{
    const std::string file = name + "-" + date_text(local_now());
    if (tool::climbs_out(file))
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
