#pragma once

// Aids for a test program whose own functions stand in for the C library's, in
// qel-storage.so as well: the program comes first in every library's symbol search, once
// it exports them (-Wl,--export-dynamic-symbol=<name>).
#include <dlfcn.h>

#include <cerrno>

// Default visibility: the build hides every symbol that is not asked for.
#define QEL_TEST_EXPORT extern "C" __attribute__((visibility("default")))

namespace storage_test {

// The C library's own function of that name.
template <class Function>
Function* next_named(const char* name)
{
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

// Answers as a failed system call does.
inline int fail_with(int error)
{
    errno = error;
    return -1;
}

}  // namespace storage_test
