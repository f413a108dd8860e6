#include "modules/logger/src/detail/midnight.hpp"

#include <tuple>

#include "modules/logger/src/detail/local_clock.hpp"

namespace logger::detail {

namespace {

constexpr std::int64_t seconds_per_day = 24 * 60 * 60;

auto date_of(const platform::local_time& reading)
{
    return std::make_tuple(reading.year, reading.month, reading.day);
}

}  // namespace

boost::posix_time::time_duration time_to_midnight_at(std::int64_t now)
{
    const auto today = date_of(local_reading(now));
    auto later_date = [&](std::int64_t instant) { return date_of(local_reading(instant)) > today; };

    // Searched among the instants rather than taken as a difference of wall-clock
    // readings, which is an hour off on the days the clocks change. Two days on, every
    // zone shows a later date.
    std::int64_t before = now;
    std::int64_t after = now + 2 * seconds_per_day;
    if (!later_date(after))
        return boost::posix_time::seconds(seconds_per_day);
    while (after - before > 1) {
        const std::int64_t middle = before + (after - before) / 2;
        (later_date(middle) ? after : before) = middle;
    }
    return boost::posix_time::seconds(static_cast<long>(after - now));
}

}  // namespace logger::detail
