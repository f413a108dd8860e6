#pragma once

namespace core {

class ICore;

// The core handed to this library, one variable per library file; null at load.
extern ICore* module_core;

}  // namespace core
