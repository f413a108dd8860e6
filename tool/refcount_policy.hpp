#pragma once

#include <cstdint>

namespace tool {

// A plain reference count: its owner changes and reads it only under its own lock, so
// no atomic operation is needed. It starts at 0 and has no lower bound.
class refcount_policy {
protected:
    std::int32_t add_reference() { return ++count; }
    std::int32_t drop_reference() { return --count; }

    std::int32_t count = 0;
};

}  // namespace tool
