// A program started with an environment of its own, killed (SIGKILL) and reaped at destruction.
#pragma once

#include <chrono>
#include <csignal>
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
    int deathSignal = SIGKILL;      // what it gets when the thread that started it ends
};

class Process {
public:
    // argv[0] is a path or a name on PATH; `env` entries ("NAME=value") are set on top of ours,
    // and an entry "NAME" without '=' removes that variable. Its stdin is /dev/null. It is also
    // signalled (options.deathSignal) when the thread that started it ends (PR_SET_PDEATHSIG),
    // so that a test that dies leaves nothing running: start long-lived programs from a thread
    // that outlives them.
    Process(std::vector<std::string> argv, std::vector<std::string> env = {},
            ProcessOptions options = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    // What kept it from starting, when it did not.
    const std::string& error() const { return error_; }
    pid_t pid() const { return pid_; }
    // False once it has been reaped, or when it was never started.
    bool signal(int sig);
    // Its status once ended within `timeout`: the exit code, or 128 + the signal; nothing if
    // still running (or never started).
    std::optional<int> wait(std::chrono::milliseconds timeout);
    bool running();
    // What it wrote so far (captured to an unlinked temporary file).
    std::string output() const;
    std::string errorOutput() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    int outFd_ = -1;
    int errFd_ = -1;
    std::string error_;
};

}  // namespace xtest
