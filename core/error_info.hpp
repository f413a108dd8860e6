#pragma once

#include <string>

#include <boost/exception/info.hpp>

namespace core {

// The path of a core library that failed to load (without the loader's suffix).
using library_pathname_tag = boost::error_info<struct library_pathname, std::string>;
// The result of a failed ICore::GetInterface.
using core_retcode_tag = boost::error_info<struct core_retcode, int>;

}  // namespace core
