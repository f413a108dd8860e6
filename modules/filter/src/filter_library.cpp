// qel-filter's one export: a library object over a new, empty filter registry.
#include "core/library.hpp"
#include "modules/filter/src/filter_manager.hpp"

QEL_LIBRARY_FACTORY(CreateFilterLibrary, core::Library<filter::filter_registry, filter::IFilterManager>)
