#include "logger/detail/header_policy.hpp"

#include <boost/date_time/posix_time/posix_time.hpp>

namespace logger::detail {

std::string header_policy::header(const std::string& name)
{
    // The second clock carries no fraction, so the simple form ends at the seconds.
    return boost::posix_time::to_simple_string(boost::posix_time::second_clock::local_time()) + " [" + name + "] ";
}

}  // namespace logger::detail
