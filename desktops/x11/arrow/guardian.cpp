#include "guardian.h"

#include <cerrno>
#include <csignal>
#include <initializer_list>
#include <memory>
#include <new>
#include <string>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "arrow_replace.h"

namespace x11 {

namespace {

constexpr char kChanged = 'C';
constexpr char kOriginal = 'O';
constexpr int kChannelFd = 3;

// Nothing of MOXEL's stays open here: not its X connection, not the other end of the channel
// (which would keep the end of file from ever coming). The standard descriptors lead to
// /dev/null rather than being closed, so that a connection opened later cannot land on one.
void KeepOnly(int channel) {
    if (channel != kChannelFd) {
        ::dup2(channel, kChannelFd);
        ::close(channel);
    }
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < kChannelFd; ++fd)
        if (null >= 0 && null != fd) ::dup2(null, fd);
    if (::close_range(kChannelFd + 1, ~0U, 0) != 0) {
        const long last = ::sysconf(_SC_OPEN_MAX);
        for (long fd = kChannelFd + 1; fd < last; ++fd) ::close(static_cast<int>(fd));
    }
}

// Ctrl-C at MOXEL's terminal, the terminal closing, and our end going away must leave the
// guardian to do its work; any other signal ends it as it would end any process.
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

// The channel carries nothing: its end of file is MOXEL's end, however it came. Only then is the
// state read.
[[noreturn]] void Watch(int channel, const std::string& displayName, std::atomic<char>& state) {
    ::prctl(PR_SET_NAME, "moxel-guardian", 0, 0, 0);
    SetSignals();
    KeepOnly(channel);
    [[maybe_unused]] int ignored = ::chdir("/");

    for (;;) {
        char unused[16];
        const ssize_t n = ::read(kChannelFd, unused, sizeof unused);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    if (state.load(std::memory_order_acquire) == kChanged)
        ArrowReplacer(displayName).restoreOriginal();
    ::_exit(0);
}

// One page shared with the guardian across the fork, holding the state alone.
std::atomic<char>* MapState() {
    static_assert(std::atomic<char>::is_always_lock_free, "shared between processes");
    void* page = ::mmap(nullptr, sizeof(std::atomic<char>), PROT_READ | PROT_WRITE,
                        MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED) return nullptr;
    return new (page) std::atomic<char>(kOriginal);
}

}  // namespace

void Guardian::Unmap::operator()(std::atomic<char>* state) const {
    ::munmap(state, sizeof *state);
}

// A socket pair rather than a pipe: the guardian's end is what tells it that MOXEL has ended, and
// no write to it, ever, could raise SIGPIPE in MOXEL.
std::unique_ptr<Guardian> Guardian::Start(std::string displayName) {
    SharedState state(MapState());
    if (!state) return nullptr;
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return nullptr;
    }
    if (pid == 0) {
        ::close(ends[0]);
        Watch(ends[1], displayName, *state);
    }
    ::close(ends[1]);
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
void Guardian::arrowChanged() { state_->store(kChanged, std::memory_order_release); }

void Guardian::arrowOriginal() { state_->store(kOriginal, std::memory_order_release); }

}  // namespace x11
