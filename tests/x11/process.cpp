#include "process.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace xtest {

namespace {

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

std::vector<std::string> Environment(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    for (const auto& change : changes) {
        const std::string name = NameOf(change);
        std::erase_if(env, [&](const std::string& entry) { return NameOf(entry) == name; });
        if (change.find('=') != std::string::npos) env.push_back(change);
    }
    return env;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (auto& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// An unlinked file, so nothing is left behind however the test ends.
int CaptureFile() {
    std::string pattern = (std::filesystem::temp_directory_path() / "xtest-output-XXXXXX").string();
    int fd = ::mkostemp(pattern.data(), O_APPEND | O_CLOEXEC);
    if (fd >= 0) ::unlink(pattern.c_str());
    return fd;
}

std::string ReadAll(int fd) {
    std::string text;
    if (fd < 0) return text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        ssize_t n = ::pread(fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
    return text;
}

void WriteErrno(int fd, int error) {
    [[maybe_unused]] ssize_t n = ::write(fd, &error, sizeof error);
}

// Between fork and exec: async-signal-safe calls only. Never returns.
[[noreturn]] void Child(char** argv, char** envp, pid_t parent, int report, int out, int err,
                        const ProcessOptions& options) {
    // A test that dies without running its destructors must not leave its programs behind.
    ::prctl(PR_SET_PDEATHSIG, options.deathSignal);
    if (::getppid() != parent) ::_exit(127);

    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);

    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        WriteErrno(report, errno);
        ::_exit(127);
    }
    ::dup2(null, 0);
    switch (options.output) {
    case Output::Combined:
        ::dup2(out, 1);
        ::dup2(out, 2);
        break;
    case Output::Separate:
        ::dup2(out, 1);
        ::dup2(err, 2);
        break;
    case Output::Discarded:
        ::dup2(null, 1);
        ::dup2(null, 2);
        break;
    }
    for (int fd : options.inherit) ::fcntl(fd, F_SETFD, 0);

    ::execvpe(argv[0], argv, envp);
    WriteErrno(report, errno);
    ::_exit(127);
}

}  // namespace

Process::Process(std::vector<std::string> argv, std::vector<std::string> env,
                 ProcessOptions options) {
    if (argv.empty()) {
        error_ = "no program given";
        return;
    }
    if (options.output != Output::Discarded) {
        outFd_ = CaptureFile();
        if (options.output == Output::Separate) errFd_ = CaptureFile();
        if (outFd_ < 0 || (options.output == Output::Separate && errFd_ < 0)) {
            error_ = std::string("cannot make a file for its output: ") + std::strerror(errno);
            return;
        }
    }
    // Everything the child needs is built before the fork.
    std::vector<std::string> environment = Environment(env);
    std::vector<char*> argvp = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);

    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return;
    }
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid == 0)
        Child(argvp.data(), envp.data(), parent, report[1], outFd_, errFd_, options);
    ::close(report[1]);
    if (pid < 0) {
        error_ = std::string("fork: ") + std::strerror(errno);
        ::close(report[0]);
        return;
    }
    // The report pipe closes on a successful exec, or carries the errno of a failed one.
    int childErrno = 0;
    ssize_t n;
    do {
        n = ::read(report[0], &childErrno, sizeof childErrno);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n > 0) {
        error_ = "cannot run " + argv[0] + ": " + std::strerror(childErrno);
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return;
    }
    pid_ = pid;
}

Process::~Process() {
    if (started() && !status_) {
        ::kill(pid_, SIGKILL);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (outFd_ >= 0) ::close(outFd_);
    if (errFd_ >= 0) ::close(errFd_);
}

bool Process::signal(int sig) { return started() && !status_ && ::kill(pid_, sig) == 0; }

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    if (!started() || status_) return status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid_, &status, WNOHANG);
        if (r == pid_) {
            if (WIFEXITED(status))
                status_ = WEXITSTATUS(status);
            else if (WIFSIGNALED(status))
                status_ = 128 + WTERMSIG(status);
            else
                continue;
            return status_;
        }
        if (r < 0 && errno != EINTR) {
            // Reaped elsewhere: it has ended, how is not known.
            status_ = -1;
            return status_;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            deadline - now, std::chrono::milliseconds(5)));
    }
}

bool Process::running() { return started() && !wait(std::chrono::milliseconds(0)); }

std::string Process::output() const { return ReadAll(outFd_); }

std::string Process::errorOutput() const { return ReadAll(errFd_); }

}  // namespace xtest
