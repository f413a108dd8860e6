// qel-storage's one export: a library object over a new storage manager.
#include "core/library.hpp"
#include "modules/native_storage/src/storage_manager.hpp"

QEL_LIBRARY_FACTORY(CreateStorageLibrary, core::Library<storage::StorageManager, storage::IManager>)
