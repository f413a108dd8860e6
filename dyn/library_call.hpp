#pragma once

#include <string>

#include "dyn/loader_exception.hpp"

namespace dyn {

// Runs a call into code of the loaded library at `path` and answers what it gives. An
// exception that the call raises may be of a type whose destructor lives in that library,
// which can be closed before the caller's handler ends: it is caught and destroyed here,
// while the library is still mapped, and a LoaderException goes on in its place.
template <class Call>
decltype(auto) call_into_library(const std::string& path, Call&& call)
{
    try {
        return call();
    } catch (...) {
        // the library's own exception ends here
    }
    throw LoaderException("Exception raised by code of " + path);
}

}  // namespace dyn
