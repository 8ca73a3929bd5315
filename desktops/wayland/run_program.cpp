/*
 * Starts a program, collects what it writes to standard output and standard error, and waits for
 * its end. Both pipes are drained in one poll loop against a single deadline, because a program
 * that fills one pipe while only the other is read would stall. When the loop is over, the child
 * is reaped and the way it ended is turned into ran, status and problem.
 */
#include "run_program.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace wayland {

namespace {

struct Pipe {
    int read = -1, write = -1;
    // Close-on-exec keeps these descriptors out of the started program; the copies that dup2 makes
    // as 1 and 2 do not carry the flag, so it gets just those.
    bool open() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    ~Pipe() {
        if (read >= 0) ::close(read);
        if (write >= 0) ::close(write);
    }
};

// For messages only: the arguments are joined by blanks without any quoting.
std::string Command(const std::vector<std::string>& argv) {
    std::string text;
    for (const std::string& arg : argv) text += (text.empty() ? "" : " ") + arg;
    return text;
}

}  // namespace

ProgramResult RunProgram(const std::vector<std::string>& argv, std::chrono::milliseconds limit) {
    ProgramResult result;
    if (argv.empty()) return result;
    Pipe out, err;
    if (!out.open() || !err.open()) {
        result.problem = "cannot make a pipe for " + argv.front() + ": " + std::strerror(errno);
        return result;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.write, 1);
    ::posix_spawn_file_actions_adddup2(&actions, err.write, 2);
    std::vector<char*> args;
    // The pointers lead into argv, which outlives the call; the null pushed afterwards ends the
    // list.
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawnp(&pid, args.front(), &actions, nullptr, args.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(out.write);
    ::close(err.write);
    // With a write end still open here, the read end would never report the end of the stream. The
    // -1 keeps Pipe's destructor from closing the same numbers again.
    out.write = err.write = -1;
    // posix_spawnp returns the error number instead of setting errno.
    if (spawned != 0) {
        result.problem = "cannot run " + argv.front() + ": " + std::strerror(spawned);
        return result;
    }
    std::string errors;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    bool timedOut = false;
    for (int open = 2; open > 0;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // duration_cast cuts off fractions, so less than a millisecond left counts as none.
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd fds[2] = {{out.read, POLLIN, 0}, {err.read, POLLIN, 0}};
        const int n = ::poll(fds, 2, static_cast<int>(left.count()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        for (int i = 0; i < 2; ++i) {
            // poll passes over a negative descriptor, which is how a stream that has ended drops
            // out while the other goes on.
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            char buffer[4096];
            const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
            if (got > 0) {
                (i == 0 ? result.output : errors).append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            int& fd = i == 0 ? out.read : err.read;
            ::close(fd);
            fd = -1;
            --open;
        }
    }
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    // Waited for after a kill as well, or the child would stay behind as a zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const std::string command = Command(argv);
    while (!errors.empty() && (errors.back() == '\n' || errors.back() == '\r')) errors.pop_back();
    if (timedOut) {
        result.problem = command + " did not end within " + std::to_string(limit.count()) + " ms";
    } else if (WIFEXITED(status)) {
        result.ran = true;
        result.status = WEXITSTATUS(status);
        if (result.status != 0)
            result.problem = command + " ended with " + std::to_string(result.status) +
                             (errors.empty() ? "" : ": " + errors);
    } else {
        result.problem = command + " was ended by signal " + std::to_string(WTERMSIG(status));
    }
    return result;
}

}  // namespace wayland
