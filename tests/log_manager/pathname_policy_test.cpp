// Log file names: the logs directory through the core client, the name, the local date.
#include <cstdlib>

#include <gtest/gtest.h>

#include "core/module_core.hpp"
#include "modules/logger/src/detail/pathname_policy.hpp"
#include "tests/core_client/fake_core.hpp"
#include "tests/log_manager/log_support.hpp"
#include "tests/log_manager/unit_support.hpp"

namespace {

using logger::detail::pathname_policy;

// A core whose GetPath can first move the process to another time zone, so a date read
// after the core was asked would be another day's.
class zone_moving_core : public test_support::fake_core {
public:
    std::int32_t GetPath(std::uint32_t key, char* buffer, std::uint32_t size) override
    {
        if (move_to) {
            ::setenv("TZ", move_to, 1);
            ::tzset();
        }
        return fake_core::GetPath(key, buffer, size);
    }

    const char* move_to = nullptr;
};

// The core that this test program's core client takes, on its first request.
zone_moving_core& the_core()
{
    static zone_moving_core core;
    core::module_core = &core;
    return core;
}

std::string date_in(const char* zone)
{
    log_test::zone_scope scope(zone);
    return log_test::today();
}

}  // namespace

TEST(PathnamePolicy, JoinsTheLogsDirectoryTheNameAndTheLocalDate)
{
    zone_moving_core& core = the_core();
    struct case_ {
        const char* name;
        bool logs_key;
        std::string expected;  // before the date
    };
    const case_ cases[] = {
        {"ServiceManager", true, "/srv/qel/logs/ServiceManager-"},
        {"ServiceManager", false, "/ServiceManager-"},  // no key 6: the empty text
        {"", true, "/srv/qel/logs/-"},
        {"sub/name", true, "/srv/qel/logs/sub/name-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        core.paths.clear();
        if (c.logs_key)
            core.paths[6] = "/srv/qel/logs";
        EXPECT_EQ(c.expected + log_test::today(), pathname_policy::log_path(c.name));
    }
}

TEST(PathnamePolicy, TakesTheDateBeforeItAsksTheCore)
{
    zone_moving_core& core = the_core();
    core.paths[6] = "/logs";
    // Twelve hours behind and fourteen ahead of UTC are always on different dates.
    const std::string behind = date_in("QBH+12"), ahead = date_in("QAH-14");
    ASSERT_NE(behind, ahead);

    log_test::zone_scope zone("QBH+12");
    core.move_to = "QAH-14";
    const std::string path = pathname_policy::log_path("Order");
    core.move_to = nullptr;
    EXPECT_EQ("/logs/Order-" + behind, path);
}

TEST(PathnamePolicy, WritesTheDateAsEightDigits)
{
    struct case_ {
        int year, month, day;
        const char* text;
    };
    const case_ cases[] = {
        {2024, 3, 5, "20240305"}, {2024, 7, 16, "20240716"}, {1999, 12, 31, "19991231"}, {1400, 1, 1, "14000101"},
    };
    for (const auto& c : cases) {
        platform::local_time reading;
        reading.year = c.year;
        reading.month = c.month;
        reading.day = c.day;
        EXPECT_EQ(c.text, logger::detail::date_text(reading));
    }
}
