#pragma once

#include <ostream>

#include "storage/manager.hpp"

namespace demo {

// Prints the entries of the storage manager's root, by name, with their types and sizes.
void print_root_listing(storage::IManager& storage, std::ostream& out);

}  // namespace demo
