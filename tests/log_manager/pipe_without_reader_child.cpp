// A process whose writes through qel-logger.so meet a pipe that nobody reads: none of them
// may end it or leave it a SIGPIPE, then or at its exit.
//   pipe_without_reader_child console       many console lines; SIGPIPE unblocked, blocked, pending
//   pipe_without_reader_child console-line  one short console line, then main returns
//   pipe_without_reader_child reports       reports of a refused name and of an unopenable file
//   pipe_without_reader_child fifo          a log file that is a FIFO whose reader goes
// Its standard output (console cases) or standard error (reports) is such a pipe; it writes
// one line per fault on the other standard stream and exits 1 when there was one, 0 otherwise; a process
// killed by SIGPIPE exits by no code at all.
#include <cstdint>
#include <iostream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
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
    explicit faults(std::ostream& out) : out(out) {}

    void expect(bool holds, const std::string& what)
    {
        if (!holds) {
            out << what << "\n";
            found = true;
        }
    }
    bool any() const { return found; }

private:
    std::ostream& out;
    bool found = false;
};

// Makes the descriptor the write end of a pipe whose read end is closed.
bool without_reader(int descriptor)
{
    int ends[2];
    if (::pipe(ends) != 0 || ::close(ends[0]) != 0 || ::dup2(ends[1], descriptor) != descriptor)
        return false;
    ::close(ends[1]);
    return true;
}

// After a write that met the pipe: the host's disposition, no SIGPIPE blocked or pending.
void expect_unsignalled(faults& fault, const std::string& when)
{
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    fault.expect(action.sa_handler == SIG_DFL && !(action.sa_flags & SA_SIGINFO), when + ": the disposition changed");
    fault.expect(!pipe_signal_blocked(), when + ": SIGPIPE left blocked");
    fault.expect(!pipe_signal_pending(), when + ": a SIGPIPE pending");
}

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

void write_console(storage::IBasicStream<char>* console, faults& fault)
{
    write_lines(console, 1000, fault, "unblocked");
    expect_unsignalled(fault, "unblocked");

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
}

// What the host's own exit would flush is already out: a line left behind would meet the
// pipe after main and end the process.
void write_console_line(storage::IBasicStream<char>* console, faults& fault)
{
    fault.expect(console->Write("one line\n", 9) == 9, "the line did not answer its count");
}

void write_reports(logger::ILogManager& logs, faults& fault)
{
    for (const char* name : {"../refused", "missing/unopenable"}) {
        std::cerr.clear();
        fault.expect(logs.GetLogStream(name) == nullptr, std::string(name) + ": a stream given");
        fault.expect(std::cerr.bad(), std::string(name) + ": the report never met the closed pipe");
        expect_unsignalled(fault, name);
    }
}

void write_fifo(logger::ILogManager& logs, const logger_root& place, faults& fault)
{
    const std::string path = place.file_of("Fifo");
    const int reader = ::mkfifo(path.c_str(), 0666) == 0 ? ::open(path.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    auto* stream = reader >= 0 ? logs.GetLogStream("Fifo") : nullptr;
    if (!stream) {
        fault.expect(false, "no stream on the FIFO");
        return;
    }
    fault.expect(stream->Write("read\n", 5) == 5, "with its reader: the write did not answer its count");
    char got[16] = {};
    fault.expect(::read(reader, got, sizeof got) == 6 && std::string(got) == "read\r\n", "the reader got another text");
    ::close(reader);
    fault.expect(stream->Write("lost\n", 5) == -1, "without its reader: the write did not fail");
    fault.expect(stream->Write("lost\n", 5) == -1, "failed: the next write did not fail");
    expect_unsignalled(fault, "fifo");
    stream->Release();
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string writes = argc == 2 ? argv[1] : "";
    const bool reports = writes == "reports";
    if (writes != "console" && writes != "console-line" && !reports && writes != "fifo") {
        std::cerr << "usage: pipe_without_reader_child console|console-line|reports|fifo\n";
        return 2;
    }
    const bool console = writes != "fifo" && !reports;
    if ((console || reports) && !without_reader(reports ? 2 : 1)) {
        std::cerr << "no pipe\n";
        return 2;
    }
    faults fault(reports ? std::cout : std::cerr);
    logger_root place;
    test_support::hosted_core core(place.root.string());
    loaded_logger logger(core.core);
    if (reports) {
        write_reports(*logger.manager, fault);
    } else if (!console) {
        write_fifo(*logger.manager, place, fault);
    } else {
        auto* console = logger->GetLogStream("console");
        if (!console) {
            std::cerr << "no console\n";
            return 2;
        }
        if (writes == "console")
            write_console(console, fault);
        else
            write_console_line(console, fault);
    }
    return fault.any() ? 1 : 0;
}
