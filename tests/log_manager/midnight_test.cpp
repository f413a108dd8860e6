// The time to the next local midnight at fixed instants, in zones given by name.
#include <gtest/gtest.h>

#include "modules/logger/src/detail/midnight.hpp"
#include "tests/log_manager/unit_support.hpp"

TEST(TimeToMidnight, IsTheRealTimeToTheFirstSecondOfTheNextLocalDate)
{
    struct case_ {
        const char* zone;
        const char* local;  // the instant as the zone reads it
        std::int64_t instant;
        long seconds;
    };
    const case_ cases[] = {
        {"UTC", "2024-06-01 23:59:59", 1717286399, 1},
        {"UTC", "2024-06-01 12:00:00", 1717243200, 43200},
        {"UTC", "2024-06-01 00:00:00", 1717200000, 86400},
        // Clocks go forward at 02:00: a day of 23 hours.
        {"Europe/Berlin", "2024-03-30 12:00:00 CET", 1711796400, 43200},
        {"Europe/Berlin", "2024-03-31 00:00:00 CET", 1711839600, 82800},
        {"Europe/Berlin", "2024-03-31 00:59:59 CET", 1711843199, 79201},
        {"Europe/Berlin", "2024-03-31 12:00:00 CEST", 1711879200, 43200},
        // Clocks go back at 03:00: a day of 25 hours.
        {"Europe/Berlin", "2024-10-27 00:00:00 CEST", 1729980000, 90000},
        {"Europe/Berlin", "2024-10-27 12:00:00 CET", 1730026800, 43200},
        {"Europe/Berlin", "2024-10-27 23:59:59 CET", 1730069999, 1},
        // Midnight skipped: 2018-11-04 begins at 01:00.
        {"America/Sao_Paulo", "2018-11-03 12:00:00 -03", 1541257200, 43200},
        {"America/Sao_Paulo", "2018-11-03 23:59:59 -03", 1541300399, 1},
        {"America/Sao_Paulo", "2018-11-04 01:00:00 -02", 1541300400, 82800},
        // Back from 00:00 to 23:00: 2019-02-16 lasts 25 hours.
        {"America/Sao_Paulo", "2019-02-16 12:00:00 -02", 1550325600, 46800},
    };
    for (const auto& c : cases) {
        log_test::zone_scope zone(c.zone);
        EXPECT_EQ(boost::posix_time::seconds(c.seconds), logger::detail::time_to_midnight_at(c.instant))
            << c.zone << " " << c.local;
    }
}
