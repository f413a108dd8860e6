#pragma once

#include "storage/manager.hpp"
#include "tool/boost_filesystem_ex/directory_iterator.hpp"

namespace storage {

// Turns an entry into the caller's record, first reading the entry's information when
// it has none yet (an entry built for a single path). The record's name points into the
// entry, which must outlive the caller's use of it.
void fill_file_info(boost::filesystem::directory_entry_ex& entry, file_info& out);

}  // namespace storage
