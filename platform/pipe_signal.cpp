/*
 * Runs a callback inside a scoped guard. The constructor blocks SIGPIPE and notes whether one was
 * already pending; the destructor removes one that appeared since, then restores the saved mask.
 * Removal has to come first, since unblocking would deliver a pending signal.
 */
#include "platform/pipe_signal.hpp"

#include <cerrno>

#include <pthread.h>
#include <signal.h>
#include <time.h>

namespace platform {

namespace {

bool pipe_signal_pending()
{
    sigset_t pending;
    return ::sigpending(&pending) == 0 && ::sigismember(&pending, SIGPIPE) == 1;
}

// Blocks SIGPIPE for the thread while it lives; restores the mask even when the body raises.
class pipe_signal_blocked {
public:
    pipe_signal_blocked()
    {
        ::sigemptyset(&pipe_only);
        ::sigaddset(&pipe_only, SIGPIPE);
        blocked = ::pthread_sigmask(SIG_BLOCK, &pipe_only, &saved) == 0;
        pending_before = blocked && pipe_signal_pending();
    }
    pipe_signal_blocked(const pipe_signal_blocked&) = delete;
    pipe_signal_blocked& operator=(const pipe_signal_blocked&) = delete;

    ~pipe_signal_blocked()
    {
        if (!blocked)
            return;
        // Pending standard signals do not queue: a SIGPIPE raised by the body merges with an
        // earlier one, so taking it would lose the earlier one too.
        if (!pending_before) {
            const int error = errno;  // the body's, for its caller
            const timespec no_wait{};
            // The zero timeout makes this return at once with EAGAIN when no SIGPIPE is pending;
            // only an interrupted call is repeated.
            while (::sigtimedwait(&pipe_only, nullptr, &no_wait) < 0 && errno == EINTR) {
            }
            errno = error;
        }
        ::pthread_sigmask(SIG_SETMASK, &saved, nullptr);
    }

private:
    sigset_t pipe_only;
    sigset_t saved;
    bool blocked = false;
    bool pending_before = false;
};

}  // namespace

void without_pipe_signal(void (*body)(void*), void* context)
{
    const pipe_signal_blocked guard;
    body(context);
}

}  // namespace platform
