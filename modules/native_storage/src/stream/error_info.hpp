#pragma once

#include <string>

#include <boost/exception/error_info.hpp>

#include "storage/stream.hpp"

namespace storage {

// Values attached to the storage library's runtime errors: the path of a file, and the
// open mode as the caller gave it (before it was mapped to the standard flags).
using file_name_info_tag = boost::error_info<struct file_name_info, std::string>;
using openmode_info_tag = boost::error_info<struct openmode_info, eOpenMode>;

}  // namespace storage
