#pragma once

#include <cstdint>

#include <boost/date_time/posix_time/posix_time_types.hpp>

namespace logger::detail {

// The real time from `now` (whole seconds since 1970) to the next local midnight: the
// first second of the next local date, which on a day of 23 or 25 hours is an hour
// nearer or farther than the wall clock says, and where a zone skips midnight is the
// first instant of the new date. 1 s at 23:59:59, 86,400 s at 00:00:00 on a usual day.
boost::posix_time::time_duration time_to_midnight_at(std::int64_t now);

}  // namespace logger::detail
