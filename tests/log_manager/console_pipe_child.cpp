// A process whose standard output is a pipe that nobody reads: console writes through
// qel-logger.so must neither end it nor leave it a SIGPIPE.
//   console_pipe_child
// Writes one line per fault to the standard error stream and exits 1 when there was
// one, 0 otherwise; a process killed by SIGPIPE exits by no code at all.
#include <cstdint>
#include <iostream>
#include <string>

#include <signal.h>
#include <unistd.h>

#include "tests/log_manager/loaded_logger.hpp"

namespace {

using namespace log_test;

const std::string line = std::string(1000, 'c') + "\n";

sigset_t pipe_signal()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    return set;
}

bool pipe_signal_pending()
{
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGPIPE) == 1;
}

bool pipe_signal_blocked()
{
    sigset_t mask;
    pthread_sigmask(SIG_BLOCK, nullptr, &mask);
    return sigismember(&mask, SIGPIPE) == 1;
}

class faults {
public:
    void expect(bool holds, const std::string& what)
    {
        if (!holds) {
            std::cerr << what << "\n";
            found = true;
        }
    }
    bool any() const { return found; }

private:
    bool found = false;
};

// Writes until the standard output has met the closed pipe: each write answers its count.
void write_lines(storage::IBasicStream<char>* console, int lines, faults& fault, const std::string& when)
{
    std::cout.clear();
    int wrong = 0;
    for (int i = 0; i < lines; ++i)
        if (console->Write(line.data(), static_cast<std::int32_t>(line.size())) != static_cast<std::int32_t>(line.size()))
            ++wrong;
    fault.expect(wrong == 0, when + ": " + std::to_string(wrong) + " writes did not answer their count");
    fault.expect(std::cout.bad(), when + ": the standard output never met the closed pipe");
}

}  // namespace

int main()
{
    int ends[2];
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], 1) != 1) {
        std::cerr << "no pipe\n";
        return 2;
    }
    ::close(ends[1]);

    loaded_logger logger(nullptr);
    auto* console = logger->GetLogStream("console");
    if (!console) {
        std::cerr << "no console\n";
        return 2;
    }
    faults fault;

    write_lines(console, 1000, fault, "unblocked");
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    fault.expect(action.sa_handler == SIG_DFL && !(action.sa_flags & SA_SIGINFO), "the disposition changed");
    fault.expect(!pipe_signal_blocked(), "unblocked: SIGPIPE left blocked");
    fault.expect(!pipe_signal_pending(), "unblocked: a SIGPIPE pending");

    // The host blocks SIGPIPE itself: the write's own is taken away, the host's mask kept.
    const sigset_t pipe_only = pipe_signal();
    pthread_sigmask(SIG_BLOCK, &pipe_only, nullptr);
    write_lines(console, 10, fault, "blocked");
    fault.expect(pipe_signal_blocked(), "blocked: the host's mask not restored");
    fault.expect(!pipe_signal_pending(), "blocked: the write's SIGPIPE left pending");

    // One the host had pending before stays pending.
    ::raise(SIGPIPE);
    write_lines(console, 10, fault, "pending before");
    fault.expect(pipe_signal_pending(), "pending before: the host's SIGPIPE taken away");
    const timespec now{};
    sigtimedwait(&pipe_only, nullptr, &now);
    pthread_sigmask(SIG_UNBLOCK, &pipe_only, nullptr);
    return fault.any() ? 1 : 0;
}
