// The atexit of every library with a core client. Linked into each such library as an
// object of its own, never taken from an archive: a sanitizer runtime that exports atexit
// comes first on the link line and would leave an archive member unused.
#include <cxxabi.h>

// The handle of the library this code is linked into, from its crtbegin.
extern void* __dso_handle;

// Every atexit of a library with a core client, the core client's holder and Loki's
// allocator included, goes on the library's own exit list and runs at its unload, as
// glibc's atexit for a library does. A sanitizer runtime that exports atexit itself
// would otherwise move them to the process's exit, after the library's code is gone.
extern "C" int atexit(void (*function)()) noexcept
{
    struct exit_call {
        static void run(void* registered) { reinterpret_cast<void (*)()>(registered)(); }
    };
    return __cxxabiv1::__cxa_atexit(exit_call::run, reinterpret_cast<void*>(function), &__dso_handle);
}
