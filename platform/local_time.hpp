#pragma once

#include <cstdint>

namespace platform {

// A local wall-clock reading to the second, in the process's time zone (TZ).
struct local_time {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The system's calendar time in whole seconds since 1970, the fraction dropped.
std::int64_t calendar_seconds();

// The local reading of an instant, as Windows converts system time to local time: the
// zone's rules, daylight saving included. False when the instant cannot be converted.
bool to_local_time(std::int64_t seconds, local_time& out);

}  // namespace platform
