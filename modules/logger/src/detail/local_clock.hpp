#pragma once

#include <cstdint>

#include "platform/local_time.hpp"

namespace logger::detail {

// The local reading of an instant (seconds since 1970); raises when it has none.
platform::local_time local_reading(std::int64_t seconds);

// The local reading of now, to the whole second.
platform::local_time local_now();

}  // namespace logger::detail
