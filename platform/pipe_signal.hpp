#pragma once

#include <type_traits>

namespace platform {

// Windows has no SIGPIPE: a write into a pipe without a reader fails there and signals
// nothing. Runs `body` with SIGPIPE blocked for the calling thread, takes away a SIGPIPE
// that arose meanwhile (one already pending before stays pending) and restores the
// thread's mask. The process's disposition is the host's and stays as it is.
void without_pipe_signal(void (*body)(void*), void* context);

template <class Body>
void without_pipe_signal(Body&& body)
{
    using body_type = std::remove_reference_t<Body>;
    without_pipe_signal([](void* context) { (*static_cast<body_type*>(context))(); }, &body);
}

}  // namespace platform
