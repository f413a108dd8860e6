#include "modules/logger/src/detail/event_policy.hpp"

namespace logger::detail {

void event_policy::stop()
{
    if (!thread.joinable())
        return;
    thread.interrupt();
    thread.join();
}

void event_policy::run()
{
    for (;;) {
        boost::this_thread::sleep(boost::posix_time::milliseconds(milliseconds_of(period)));
        handler();
    }
}

std::uint32_t event_policy::milliseconds_of(const boost::posix_time::time_duration& period)
{
    return static_cast<std::uint32_t>(period.total_microseconds() / 1000);
}

}  // namespace logger::detail
