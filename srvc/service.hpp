#pragma once

#include <cstdint>

#include "core/interface.hpp"

namespace core {
class ICore;
}

namespace srvc {

// A service. A plug-in in the services directory exports CreateQelService, which returns
// a new object of a class derived from IService alone; the service manager hands a host
// the wrapper around it. Slots 5 and 6 follow the five of core::IInterface; the order is
// binding. The system calls only Initialize, and Control (1, 0), on a plug-in's object.
class IService : public core::IInterface {
public:
    // Called once right after the object is made, with the service manager's core;
    // false refuses the load and the object is deleted again.
    virtual bool Initialize(core::ICore* core) = 0;
    // (1, 0) comes before an unload asked with flag false; every other meaning, and the
    // result, are the service's own.
    virtual std::int32_t Control(std::uint32_t code, std::uint32_t value) = 0;
};

}  // namespace srvc
