// qel-core's one export: a library object over a new, empty registry.
#include "core/library.hpp"
#include "modules/core/src/core_manager.hpp"

QEL_LIBRARY_FACTORY(CreateCoreLibrary, core::Library<core::core_manager, core::ICore>)
