#include "modules/logger/src/detail/local_clock.hpp"

#include <stdexcept>

#include <boost/exception/enable_error_info.hpp>
#include <boost/throw_exception.hpp>

namespace logger::detail {

platform::local_time local_reading(std::int64_t seconds)
{
    platform::local_time reading;
    if (!platform::to_local_time(seconds, reading))
        BOOST_THROW_EXCEPTION(boost::enable_error_info(std::runtime_error("Local time unavailable")));
    return reading;
}

platform::local_time local_now()
{
    return local_reading(platform::calendar_seconds());
}

}  // namespace logger::detail
