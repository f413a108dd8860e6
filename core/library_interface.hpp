#pragma once

#include "core/interface.hpp"

namespace core {

class ICore;

// Slot 5: the library's one manager, made on the first call; null when it cannot be made.
class ISingletonHolder : public IInterface {
public:
    virtual IInterface* GetInstance() = 0;
};

// Slot 6: takes the core interface once per library object.
class ILibrary : public ISingletonHolder {
public:
    virtual bool SetCore(ICore* core) = 0;
};

}  // namespace core
