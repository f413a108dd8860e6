#pragma once

#include <cstdint>

#include "dyn/dynamic_class.hpp"

namespace core {

// The five slots every interface starts with. Objects that count references override
// AddRef and Release; everything else answers 0 and is never deleted through them.
class IInterface : public dyn::DynamicClass {
public:
    const char* GetDynamicClassName() override { return "IInterface"; }
    virtual std::int32_t Query(std::uint32_t, std::uint32_t) { return 0; }
    virtual std::int32_t AddRef() { return 0; }
    virtual std::int32_t Release() { return 0; }
};

}  // namespace core
