#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

namespace storage_test {

// Runs call in a child that holds no privilege over files: a root process first runs
// prepare there, still as root, and then becomes the user nobody. True when call was.
inline bool in_unprivileged_child(const std::function<bool()>& call, const std::function<bool()>& prepare = {})
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        if (::geteuid() == 0) {
            const uid_t nobody = 65534;
            if ((prepare && !prepare()) || ::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0
                || ::setuid(nobody) != 0)
                ::_exit(2);
        }
        ::_exit(call() ? 0 : 1);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace storage_test
