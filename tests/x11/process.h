// A program started with an environment of its own, killed (SIGKILL) and reaped at destruction;
// the one launcher of the tests and the benchmark. And the clients a test waits on, watched so
// that one that dies fails the test at once.
#pragma once

#include <chrono>
#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace xtest {

// Where a program's output goes.
enum class Output {
    Combined,   // stdout and stderr into one capture, read by output()
    Separate,   // stdout read by output(), stderr by errorOutput()
    Discarded,  // both to /dev/null
};

struct ProcessOptions {
    Output output = Output::Combined;
    std::vector<int> inherit = {};  // our descriptors it keeps, under the same numbers
    // What it gets when the thread that started it ends. 0 for nothing: it is then started as a
    // desktop starts a program (posix_spawn, no copy of this process's memory first), as the
    // benchmark times a start.
    int deathSignal = SIGKILL;
    bool ownGroup = false;  // it leads a process group of its own
};

// As a desktop starts a program: posix_spawn, its output discarded, nothing sent at our end (what
// the benchmark times).
inline ProcessOptions AsADesktopStartsIt(bool ownGroup = false) {
    return {.output = Output::Discarded, .inherit = {}, .deathSignal = 0, .ownGroup = ownGroup};
}

class Process {
public:
    // argv[0] is a path or a name on PATH; `env` entries ("NAME=value") are set on top of ours,
    // and an entry "NAME" without '=' removes that variable. Its stdin is /dev/null, its signals
    // as a new process's. It is also signalled (options.deathSignal) when the thread that started
    // it ends (PR_SET_PDEATHSIG), so that a test that dies leaves nothing running: start
    // long-lived programs from a thread that outlives them.
    Process(std::vector<std::string> argv, std::vector<std::string> env = {},
            ProcessOptions options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const;
    // What kept it from starting, when it did not.
    const std::string& error() const;
    pid_t pid() const;
    // Readable once it has ended (a pidfd); -1 when none could be had.
    int endFd() const;
    // False once it has been reaped, or when it was never started. Any signal but SIGSTOP and
    // SIGCONT tells the watch (Clients) that its end is the test's own doing.
    bool signal(int sig);
    // Its status once ended within `timeout`: the exit code, or 128 + the signal; nothing if
    // still running (or never started). Waited for, its end is the test's to expect.
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    // What it wrote so far (captured to an unlinked temporary file).
    std::string output() const;
    std::string errorOutput() const;

    // What a Clients watch holds of it: enough to tell how it ended, even once it is gone.
    struct Life;

private:
    friend class Clients;
    std::shared_ptr<Life> life_;
};

// The clients a test waits on, each under a name for failure messages. A wait that watches them
// stops as soon as one has ended that the test neither signalled, waited for nor destroyed, and
// the test fails there, told which ended, how, and what it said, rather than a bound later.
class Clients {
public:
    void watch(const Process& client, std::string name);
    // False, and the test failed (once for each client) saying so, when one has ended unasked.
    bool allLive() const;

private:
    struct Watched {
        std::shared_ptr<Process::Life> life;
        std::string name;
    };
    std::vector<Watched> watched_;
};

}  // namespace xtest
