/*
 * Reads the system clock and converts an instant with localtime_r, filling the caller's record
 * only after the conversion succeeded.
 */
#include "platform/local_time.hpp"

#include <time.h>

namespace platform {

std::int64_t calendar_seconds()
{
    return static_cast<std::int64_t>(::time(nullptr));
}

bool to_local_time(std::int64_t seconds, local_time& out)
{
    const time_t instant = static_cast<time_t>(seconds);
    struct tm reading {};
    if (!::localtime_r(&instant, &reading))
        return false;
    // struct tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
    out.year = reading.tm_year + 1900;
    out.month = reading.tm_mon + 1;
    out.day = reading.tm_mday;
    out.hour = reading.tm_hour;
    out.minute = reading.tm_min;
    out.second = reading.tm_sec;
    return true;
}

}  // namespace platform
