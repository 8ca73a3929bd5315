/*
 * Runs a function in a forked child and hands back its text through a pipe, with a deadline on the
 * whole. The child writes the report and leaves by _exit; the parent collects it up to end of
 * file, then reaps the child. A timeout, a fatal signal or a non-zero exit status each add a
 * sentence to what had arrived by then.
 */
#include "in_child.h"

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace xtest {

namespace {

void WriteAll(int fd, const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<std::size_t>(n);
    }
}

// Until the end of file or the deadline; false when the deadline came first.
bool ReadUntilEnd(int fd, std::chrono::steady_clock::time_point deadline, std::string& text) {
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remainder is cut to whole milliseconds, so 0.4 ms counts as expired. This also keeps
        // a negative timeout from poll, which would wait without limit.
        if (left.count() <= 0) return false;
        pollfd p{fd, POLLIN, 0};
        const int r = ::poll(&p, 1, static_cast<int>(left.count()));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        char buffer[1024];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return true;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

}  // namespace

std::string InChild(const std::function<std::string()>& body, std::chrono::seconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe for the child";
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return "no child";
    }
    if (pid == 0) {
        ::close(ends[0]);
        WriteAll(ends[1], body());
        // Nothing of the parent's (its servers, its test state) is torn down here.
        ::_exit(0);
    }
    ::close(ends[1]);
    std::string report;
    // Reading comes before waitpid: a child with more to say than the pipe holds blocks in write
    // until someone reads.
    const bool ended = ReadUntilEnd(ends[0], deadline, report);
    ::close(ends[0]);
    // Killed first, or the wait below would last as long as the overdue child.
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) return report + "the child did not end within " + std::to_string(bound.count()) + " s";
    if (WIFSIGNALED(status)) return report + "the child died of signal " + std::to_string(WTERMSIG(status));
    if (WEXITSTATUS(status) != 0) return report + "the child exited with " + std::to_string(WEXITSTATUS(status));
    return report;
}

}  // namespace xtest
