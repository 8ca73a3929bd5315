/*
 * Starts a program with a changed environment and captured output, follows it to its end and reaps
 * it. The constructor builds the argument and environment arrays, then goes through posix_spawn or
 * through fork and exec, depending on whether a death signal is wanted. What is learnt about the
 * child goes into a shared Life, which a Clients watch holds too, so its end and output can be
 * told after the Process is gone. Reaping stores the status there, and from then on the pid is
 * neither signalled nor waited for, since the kernel may give the number to another process.
 */
#include "process.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

extern char** environ;

namespace xtest {

// Shared with the watches of it: they may outlive the Process.
struct Process::Life {
    // Stays -1 unless the start succeeded; started() tests just this.
    pid_t pid = -1;
    // A pidfd, or -1 where the kernel gives none; wait() then sleeps in short steps instead of
    // polling.
    int endFd = -1;
    int outFd = -1;
    int errFd = -1;
    // Set once the child has been reaped, or found to be reaped elsewhere (-1).
    std::optional<int> status;
    std::string error;
    // The test signalled it, waited for it or destroyed it: its end is the test's own doing.
    std::atomic<bool> endAsked{false};
    std::atomic<bool> endTold{false};  // a watch has failed the test for it already

    // Runs when the last holder lets go, so a watch can still read the captures after the Process
    // is destroyed.
    ~Life() {
        for (int fd : {endFd, outFd, errFd})
            if (fd >= 0) ::close(fd);
    }
};

namespace {

// Without '=', find gives npos and substr keeps the whole entry: "A=b=c" and "A" both give "A".
std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// Changes apply in order, each dropping the entries of its name first. With A=1 and B=2 inherited,
// the changes "A=3" and "B" leave just A=3; of two changes to one name, the later wins.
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

// The pointers lead into the strings themselves, so the vector must outlive them and stay
// unchanged. The closing null is what exec takes as the end of the array.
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

// pread with an offset of its own leaves the file offset alone, which the running program shares.
// So it can be called while the program writes, and each call gives the text from the start. A
// missing capture (-1) gives an empty string.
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

// The result is dropped because the child has no other way to tell and exits next.
void WriteErrno(int fd, int error) {
    [[maybe_unused]] ssize_t n = ::write(fd, &error, sizeof error);
}

// Where its standard output and error go, by Output: our capture files, or /dev/null (`null`).
int OutTarget(const ProcessOptions& options, int out, int null) {
    return options.output == Output::Discarded ? null : out;
}
int ErrTarget(const ProcessOptions& options, int out, int err, int null) {
    switch (options.output) {
    case Output::Combined: return out;
    case Output::Separate: return err;
    case Output::Discarded: return null;
    }
    return null;
}

// Between fork and exec: async-signal-safe calls only. Never returns.
[[noreturn]] void Child(char** argv, char** envp, pid_t parent, int report, int out, int err,
                        const ProcessOptions& options) {
    // A test that dies without running its destructors must not leave its programs behind.
    ::prctl(PR_SET_PDEATHSIG, options.deathSignal);
    // If the parent ended before prctl took effect, its death signal would never come. The pid to
    // compare with was taken before the fork.
    if (::getppid() != parent) ::_exit(127);

    // A blocked mask and ignored signals survive an exec, so both are reset here, or the program
    // would inherit the test's.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        if (sig != SIGKILL && sig != SIGSTOP) ::sigaction(sig, &dfl, nullptr);
    if (options.ownGroup) ::setpgid(0, 0);

    int null = ::open("/dev/null", O_RDWR);
    if (null < 0) {
        WriteErrno(report, errno);
        ::_exit(127);
    }
    ::dup2(null, 0);
    ::dup2(OutTarget(options, out, null), 1);
    ::dup2(ErrTarget(options, out, err, null), 2);
    // Clears close-on-exec. The descriptors made by dup2 above need no such step, as dup2 leaves
    // the flag off its copies.
    for (int fd : options.inherit) ::fcntl(fd, F_SETFD, 0);

    ::execvpe(argv[0], argv, envp);
    // Reached only when the exec failed.
    WriteErrno(report, errno);
    ::_exit(127);
}

// As a desktop starts a program: no copy of this process first. The file actions and attributes
// do what Child does, but for the death signal, which posix_spawn cannot give. 0, or the errno
// that kept it from running.
int Spawn(pid_t& pid, char** argv, char** envp, int out, int err, const ProcessOptions& options) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    if (int e = ::posix_spawn_file_actions_init(&actions); e != 0) return e;
    if (int e = ::posix_spawnattr_init(&attributes); e != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return e;
    }
    ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0);
    // File actions run in the order they were added, so descriptor 0 is already /dev/null when it
    // is copied to 1 and 2.
    if (options.output == Output::Discarded) {
        ::posix_spawn_file_actions_adddup2(&actions, 0, 1);
        ::posix_spawn_file_actions_adddup2(&actions, 0, 2);
    } else {
        ::posix_spawn_file_actions_adddup2(&actions, out, 1);
        ::posix_spawn_file_actions_adddup2(&actions, options.output == Output::Separate ? err : out, 2);
    }
    // To itself: kept open across the exec.
    for (int fd : options.inherit) ::posix_spawn_file_actions_adddup2(&actions, fd, fd);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    ::posix_spawnattr_setsigdefault(&attributes, &all);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    // An attribute set above has no effect unless its flag is given here.
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
    if (options.ownGroup) {
        flags |= POSIX_SPAWN_SETPGROUP;
        ::posix_spawnattr_setpgroup(&attributes, 0);
    }
    ::posix_spawnattr_setflags(&attributes, flags);
    const int e = ::posix_spawnp(&pid, argv[0], &actions, &attributes, argv, envp);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
    return e;
}

// Exit code 3 gives 3; death by SIGKILL (9) gives 137. A stop or continue is no end and gives
// nothing.
std::optional<int> StatusOf(int raw) {
    if (WIFEXITED(raw)) return WEXITSTATUS(raw);
    if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
    return std::nullopt;
}

// How it ended, seen without reaping it; nothing while it runs.
std::optional<int> EndedAs(const Process::Life& life) {
    if (life.status) return life.status;
    // Zeroed because waitid also returns 0 when the child still runs; si_pid left at 0 tells that
    // case apart.
    siginfo_t info{};
    // WNOWAIT leaves the child to be reaped by running() or the destructor, which store its
    // status.
    if (::waitid(P_PID, static_cast<id_t>(life.pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
        info.si_pid == 0)
        return std::nullopt;
    // si_status is the exit code after a normal exit and the signal number otherwise, so SIGTERM
    // (15) gives 143, as StatusOf would.
    return info.si_code == CLD_EXITED ? info.si_status : 128 + info.si_status;
}

}  // namespace

Process::Process(std::vector<std::string> argv, std::vector<std::string> env,
                 ProcessOptions options)
    : life_(std::make_shared<Life>()) {
    Life& life = *life_;
    if (argv.empty()) {
        life.error = "no program given";
        return;
    }
    if (options.output != Output::Discarded) {
        life.outFd = CaptureFile();
        if (options.output == Output::Separate) life.errFd = CaptureFile();
        // A capture that was opened before the other failed is closed by ~Life.
        if (life.outFd < 0 || (options.output == Output::Separate && life.errFd < 0)) {
            life.error = std::string("cannot make a file for its output: ") + std::strerror(errno);
            return;
        }
    }
    // Everything the child needs is built before the fork.
    std::vector<std::string> environment = Environment(env);
    // argv and environment must not change from here on: these arrays point into them.
    std::vector<char*> argvp = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);

    pid_t pid = -1;
    if (options.deathSignal == 0) {
        if (const int e = Spawn(pid, argvp.data(), envp.data(), life.outFd, life.errFd, options);
            e != 0) {
            life.error = "cannot run " + argv[0] + ": " + std::strerror(e);
            return;
        }
    } else {
        // Close-on-exec on both ends makes a successful exec close the child's write end by
        // itself.
        int report[2];
        if (::pipe2(report, O_CLOEXEC) != 0) {
            life.error = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        const pid_t parent = ::getpid();
        pid = ::fork();
        if (pid == 0)
            Child(argvp.data(), envp.data(), parent, report[1], life.outFd, life.errFd, options);
        ::close(report[1]);
        if (pid < 0) {
            life.error = std::string("fork: ") + std::strerror(errno);
            ::close(report[0]);
            return;
        }
        // The report pipe closes on a successful exec, or carries the errno of a failed one.
        int childErrno = 0;
        ssize_t n;
        // Blocks until the child has exec'd or failed. This relies on the parent's own write end
        // being closed above; otherwise the read would never see the end of the pipe.
        do {
            n = ::read(report[0], &childErrno, sizeof childErrno);
        } while (n < 0 && errno == EINTR);
        ::close(report[0]);
        // The child is exiting, so it is reaped here. Its pid is not stored, which keeps started()
        // false.
        if (n > 0) {
            life.error = "cannot run " + argv[0] + ": " + std::strerror(childErrno);
            int status;
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            return;
        }
    }
    // Stored only after a successful start. The child cannot have been reaped yet, so the number
    // still means it when the pidfd is opened.
    life.pid = pid;
    life.endFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

Process::~Process() {
    Life& life = *life_;
    // Set before the kill, so a watch that sees the end also sees that it was asked for.
    life.endAsked = true;
    if (started() && !life.status) {
        ::kill(life.pid, SIGKILL);
        int status;
        while (::waitpid(life.pid, &status, 0) < 0 && errno == EINTR) {
        }
        // Kept for a watch that outlives this object: the pid can no longer be asked about.
        life.status = StatusOf(status).value_or(-1);
    }
}

bool Process::started() const { return life_->pid > 0; }

const std::string& Process::error() const { return life_->error; }

pid_t Process::pid() const { return life_->pid; }

int Process::endFd() const { return life_->endFd; }

bool Process::signal(int sig) {
    // A child that has ended but is not yet reaped passes this test; its pid is still reserved, so
    // the signal cannot reach another process.
    if (!started() || life_->status) return false;
    if (sig != SIGSTOP && sig != SIGCONT) life_->endAsked = true;
    return ::kill(life_->pid, sig) == 0;
}

std::optional<int> Process::wait(std::chrono::milliseconds timeout) {
    Life& life = *life_;
    life.endAsked = true;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (running()) {
        // Rounded up: with 0.4 ms left, poll gets 1 rather than 0, which would spin until the
        // deadline. Past the deadline the result is 0 or less, and the wait gives up.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        // Woken as it ends, where its end can be polled; else looked at every few milliseconds.
        if (life.endFd >= 0) {
            // The result of poll is not needed, as the loop asks running() again, which also reaps
            // the child.
            pollfd p{life.endFd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()));
        } else {
            std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(5)));
        }
    }
    return life.status;
}

// More than a query: the call that finds the child ended reaps it and stores its status, which
// wait() then returns.
bool Process::running() {
    Life& life = *life_;
    if (!started() || life.status) return false;
    int status = 0;
    for (;;) {
        const pid_t r = ::waitpid(life.pid, &status, WNOHANG);
        if (r == life.pid) {
            if (auto ended = StatusOf(status)) {
                life.status = ended;
                return false;
            }
            continue;  // stopped or continued: not ended
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            life.status = -1;  // reaped elsewhere: it has ended, how is not known
            return false;
        }
        return true;
    }
}

std::string Process::output() const { return ReadAll(life_->outFd); }

// Empty unless the output is Separate, since errFd is opened in that case alone.
std::string Process::errorOutput() const { return ReadAll(life_->errFd); }

void Clients::watch(const Process& client, std::string name) {
    if (client.started()) watched_.push_back({client.life_, std::move(name)});
}

// Looks without reaping and goes through the whole list, so that several clients that ended are
// each reported.
bool Clients::allLive() const {
    bool live = true;
    for (const Watched& w : watched_) {
        if (w.life->endAsked) continue;
        const std::optional<int> ended = EndedAs(*w.life);
        if (!ended) continue;
        live = false;
        // The flag lies in the shared Life, so two lists watching one client report it once
        // between them. Later calls still return false.
        if (w.life->endTold.exchange(true)) continue;
        ADD_FAILURE() << w.name << " (process " << w.life->pid << ") ended with status " << *ended
                      << " while the test waited on it; it said:\n"
                      << ReadAll(w.life->outFd) << ReadAll(w.life->errFd);
    }
    return live;
}

}  // namespace xtest
