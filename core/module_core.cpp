#include "core/module_core.hpp"

namespace core {

ICore* module_core = nullptr;

}  // namespace core
