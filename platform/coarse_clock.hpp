#pragma once

#include <cstdint>

namespace platform {

// Milliseconds of a clock that only goes forward, read as cheaply as the system allows:
// to the system's tick, which is fine for checks spaced a second apart.
std::int64_t coarse_milliseconds();

}  // namespace platform
