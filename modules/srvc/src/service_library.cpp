// qel-srvc's one export: a library object over a new service manager.
#include "core/library.hpp"
#include "modules/srvc/src/service_manager.hpp"

QEL_LIBRARY_FACTORY(CreateServiceLibrary, core::Library<srvc::service_registry, srvc::IServiceManager>)
