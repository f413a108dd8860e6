#pragma once

#include <string>

#include <boost/exception/error_info.hpp>

#include "storage/stream.hpp"

namespace storage {

// Values attached to the storage library's runtime errors.
struct file_name_info_tag;
struct openmode_info_tag;

typedef boost::error_info<file_name_info_tag, std::string> file_name_info;
// The mode as the caller gave it, before it was mapped to the standard flags.
typedef boost::error_info<openmode_info_tag, eOpenMode> openmode_info;

}  // namespace storage
