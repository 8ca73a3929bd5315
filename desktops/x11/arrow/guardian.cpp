#include "guardian.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "guardian_protocol.h"

namespace x11 {

namespace {

using guardian::kChannelFd;
using guardian::kStateFd;

// moxel-guardian lies beside moxel, in the build tree as installed: were it moved (to a libexec
// directory, say), this is the path to change, relative to moxel's own directory.
constexpr const char* kGuardianBesideMoxel = "";

// Descriptors put out of the way of the ones the guardian starts with; the place for the report
// of a failed exec, closed by the exec itself.
constexpr int kAside = 10;
constexpr int kReportFd = kStateFd + 1;

// Ctrl-C at MOXEL's terminal, the terminal closing, and our end going away must leave the
// guardian to do its work; any other signal ends it as it would end any process. Ignored signals
// stay ignored across the exec, from its first instruction on.
void SetSignals() {
    struct sigaction dfl {};
    dfl.sa_handler = SIG_DFL;
    sigemptyset(&dfl.sa_mask);
    for (int sig = 1; sig < NSIG; ++sig) ::sigaction(sig, &dfl, nullptr);
    struct sigaction ignore = dfl;
    ignore.sa_handler = SIG_IGN;
    for (int sig : {SIGINT, SIGHUP, SIGPIPE}) ::sigaction(sig, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

// Nothing of MOXEL's stays open in the guardian: not its X connection, not the other end of the
// channel (which would keep the end of file from ever coming). The standard descriptors lead to
// /dev/null rather than being closed, so that a connection opened later cannot land on one.
// Only what is async-signal-safe: this runs between fork and exec.
bool KeepOnly(int channel, int state, int report) {
    channel = ::fcntl(channel, F_DUPFD_CLOEXEC, kAside);
    state = ::fcntl(state, F_DUPFD_CLOEXEC, kAside);
    report = ::fcntl(report, F_DUPFD_CLOEXEC, kAside);
    if (channel < 0 || state < 0 || report < 0) return false;
    // Aside too: one that landed on a standard descriptor would lose its place to itself.
    const int null = ::fcntl(::open("/dev/null", O_RDWR), F_DUPFD_CLOEXEC, kAside);
    if (null < 0) return false;
    for (int fd = 0; fd < kChannelFd; ++fd)
        if (::dup2(null, fd) != fd) return false;
    if (::dup2(channel, kChannelFd) != kChannelFd || ::dup2(state, kStateFd) != kStateFd ||
        ::dup3(report, kReportFd, O_CLOEXEC) != kReportFd)
        return false;
    if (::close_range(kReportFd + 1, ~0U, 0) != 0) {
        const long last = ::sysconf(_SC_OPEN_MAX);
        for (long fd = kReportFd + 1; fd < last; ++fd) ::close(static_cast<int>(fd));
    }
    return true;
}

[[noreturn]] void BecomeGuardian(const char* program, char* const argv[], int channel, int state,
                                 int report) {
    SetSignals();
    if (KeepOnly(channel, state, report) && ::chdir("/") == 0) ::execv(program, argv);
    const int error = errno != 0 ? errno : ENOEXEC;
    [[maybe_unused]] ssize_t n = ::write(kReportFd, &error, sizeof error);
    ::_exit(127);
}

// The exec closes the report's end: the end of file says it succeeded, an errno that it failed.
// Only the exec is waited for, never the guardian's work.
bool Started(int report) {
    int error = 0;
    ssize_t n;
    while ((n = ::read(report, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

// One page shared with the guardian, holding the state alone; the guardian maps the same file.
struct StateFile {
    int fd = -1;
    std::atomic<char>* state = nullptr;
};

StateFile MapState() {
    static_assert(std::atomic<char>::is_always_lock_free, "shared between processes");
    StateFile file;
    file.fd = ::memfd_create("moxel-guardian-state", MFD_CLOEXEC);
    if (file.fd < 0) return file;
    void* page = MAP_FAILED;
    if (::ftruncate(file.fd, sizeof(std::atomic<char>)) == 0)
        page = ::mmap(nullptr, sizeof(std::atomic<char>), PROT_READ | PROT_WRITE, MAP_SHARED,
                      file.fd, 0);
    if (page == MAP_FAILED) {
        ::close(file.fd);
        file.fd = -1;
        return file;
    }
    file.state = new (page) std::atomic<char>(guardian::kOriginal);
    return file;
}

}  // namespace

std::string GuardianProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string path(self, static_cast<std::size_t>(n));
    path.erase(path.rfind('/') + 1);
    return path + kGuardianBesideMoxel + guardian::kGuardianName;
}

void Guardian::Unmap::operator()(std::atomic<char>* state) const {
    ::munmap(state, sizeof *state);
}

std::unique_ptr<Guardian> Guardian::Start(std::string displayName) {
    return Start(std::move(displayName), GuardianProgram());
}

// A socket pair rather than a pipe: the guardian's end is what tells it that MOXEL has ended, and
// no write to it, ever, could raise SIGPIPE in MOXEL.
std::unique_ptr<Guardian> Guardian::Start(std::string displayName, const std::string& program) {
    if (program.empty()) return nullptr;
    StateFile file = MapState();
    SharedState state(file.state);
    if (!state) return nullptr;
    struct CloseOnReturn {
        int fd;
        ~CloseOnReturn() { ::close(fd); }
    } closeState{file.fd};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    // Made before the fork: the child only calls what is safe between fork and exec.
    std::string name = guardian::kGuardianName;
    char* argv[] = {name.data(), displayName.data(), nullptr};
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(ends[0]);
        ::close(report[0]);
        BecomeGuardian(program.c_str(), argv, ends[1], file.fd, report[1]);
    }
    ::close(ends[1]);
    ::close(report[1]);
    const bool started = pid > 0 && Started(report[0]);
    ::close(report[0]);
    if (!started) {
        ::close(ends[0]);
        if (pid > 0) ::waitpid(pid, nullptr, 0);
        return nullptr;
    }
    ::shutdown(ends[0], SHUT_RD);
    return std::unique_ptr<Guardian>(new Guardian(ends[0], pid, std::move(state)));
}

// MOXEL's SIGCHLD is left as it is (its other children may be waited for), and nothing blocks
// here: a guardian that is restoring must not hold up MOXEL's exit. One that has ended is reaped
// now; one still at work is inherited, once MOXEL has ended, by a process that reaps.
Guardian::~Guardian() {
    ::close(channel_);
    ::waitpid(pid_, nullptr, WNOHANG);
}

// Read by the guardian only once our end of the channel has closed, after all we did.
void Guardian::arrowChanged() { state_->store(guardian::kChanged, std::memory_order_release); }

void Guardian::arrowOriginal() { state_->store(guardian::kOriginal, std::memory_order_release); }

}  // namespace x11
