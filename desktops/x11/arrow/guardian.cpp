#include "guardian.h"

#include <csignal>
#include <memory>
#include <new>
#include <string>
#include <utility>

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "guardian_protocol.h"

namespace x11 {

namespace {

// moxel-guardian lies beside moxel in the build tree; installed, it is in a directory of its own,
// this path from moxel's (worked out by the build from where each is installed), so that the
// installed programs find each other under any prefix.
#ifndef MOXEL_GUARDIAN_FROM_BINDIR
#error "the build defines where moxel-guardian is installed, from moxel's directory"
#endif
constexpr const char* kGuardianInstalled = MOXEL_GUARDIAN_FROM_BINDIR "/";

// Descriptors put out of the way of the ones the guardian starts with, while they are set up.
constexpr int kAside = 10;

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

// What the guardian starts with: its channel and its state, its input and output leading to
// /dev/null, and MOXEL's standard error, where it says why it cannot put the arrow back; none of
// them closed, so that a connection it opens later cannot land on one (a MOXEL started with no
// standard error gives it /dev/null there too). Nothing else of MOXEL's stays open there: not its
// X connection, not the other end of the channel (which would keep the end of file from ever
// coming).
struct Actions {
    posix_spawn_file_actions_t actions;
    bool ok = false;
    Actions(int channel, int state) {
        if (::posix_spawn_file_actions_init(&actions) != 0) return;
        // Kept under its number, even were it to close at exec.
        const bool errorsKept = ::fcntl(2, F_GETFD) != -1;
        ok = ::posix_spawn_file_actions_adddup2(&actions, channel, guardian::kChannelFd) == 0 &&
             ::posix_spawn_file_actions_adddup2(&actions, state, guardian::kStateFd) == 0 &&
             ::posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDWR, 0) == 0 &&
             ::posix_spawn_file_actions_adddup2(&actions, 0, 1) == 0 &&
             ::posix_spawn_file_actions_adddup2(&actions, errorsKept ? 2 : 0, 2) == 0 &&
             ::posix_spawn_file_actions_addclosefrom_np(&actions, guardian::kStateFd + 1) == 0 &&
             ::posix_spawn_file_actions_addchdir_np(&actions, "/") == 0;
    }
    ~Actions() { ::posix_spawn_file_actions_destroy(&actions); }
    Actions(const Actions&) = delete;
    Actions& operator=(const Actions&) = delete;
};

// Every signal as it is for any new process; those the guardian outlives blocked until it
// ignores them.
struct Attributes {
    posix_spawnattr_t attributes;
    bool ok = false;
    Attributes() {
        if (::posix_spawnattr_init(&attributes) != 0) return;
        sigset_t all, outlived;
        sigfillset(&all);
        sigemptyset(&outlived);
        for (int sig : guardian::kOutlivedSignals) sigaddset(&outlived, sig);
        ok = ::posix_spawnattr_setsigdefault(&attributes, &all) == 0 &&
             ::posix_spawnattr_setsigmask(&attributes, &outlived) == 0 &&
             ::posix_spawnattr_setflags(&attributes,
                                        POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK) == 0;
    }
    ~Attributes() { ::posix_spawnattr_destroy(&attributes); }
    Attributes(const Attributes&) = delete;
    Attributes& operator=(const Attributes&) = delete;
};

// One page shared with the guardian, holding the state alone; the guardian maps the same file.
struct StateFile {
    int fd = -1;
    guardian::State* state = nullptr;
};

StateFile MapState() {
    StateFile file;
    file.fd = ::memfd_create("moxel-guardian-state", MFD_CLOEXEC);
    if (file.fd < 0) return file;
    void* page = MAP_FAILED;
    if (::ftruncate(file.fd, sizeof(guardian::State)) == 0)
        page = ::mmap(nullptr, sizeof(guardian::State), PROT_READ | PROT_WRITE, MAP_SHARED,
                      file.fd, 0);
    if (page == MAP_FAILED) {
        ::close(file.fd);
        file.fd = -1;
        return file;
    }
    file.state = new (page) guardian::State{{guardian::kOriginal}, {0}, {0}, {0}};
    return file;
}

}  // namespace

std::string GuardianProgram() {
    char self[4096];
    const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    std::string directory(self, static_cast<std::size_t>(n));
    directory.erase(directory.rfind('/') + 1);
    std::string beside = directory + guardian::kGuardianName;
    if (::access(beside.c_str(), X_OK) == 0) return beside;
    return directory + kGuardianInstalled + guardian::kGuardianName;
}

void Guardian::Unmap::operator()(guardian::State* state) const {
    ::munmap(state, sizeof *state);
}

std::unique_ptr<Guardian> Guardian::Start(std::string displayName) {
    return Start(std::move(displayName), GuardianProgram());
}

// A socket pair rather than a pipe: the guardian's end is what tells it that MOXEL has ended, and
// no write to it, ever, could raise SIGPIPE in MOXEL. posix_spawn returns once the program runs,
// or with the reason it cannot; the guardian's work is never waited for.
std::unique_ptr<Guardian> Guardian::Start(std::string displayName, const std::string& program) {
    if (program.empty()) return nullptr;
    StateFile file = MapState();
    SharedState state(file.state);
    if (!state) return nullptr;
    Descriptor stateFile{file.fd};
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return nullptr;
    Descriptor ours{ends[0]}, theirs{ends[1]};
    // Apart from the numbers they go to, so that setting one up cannot overwrite the other.
    Descriptor channelAside{::fcntl(theirs.fd, F_DUPFD_CLOEXEC, kAside)};
    Descriptor stateAside{::fcntl(stateFile.fd, F_DUPFD_CLOEXEC, kAside)};
    if (channelAside.fd < 0 || stateAside.fd < 0) return nullptr;
    Actions actions(channelAside.fd, stateAside.fd);
    Attributes attributes;
    if (!actions.ok || !attributes.ok) return nullptr;
    std::string name = guardian::kGuardianName;
    char* argv[] = {name.data(), displayName.data(), nullptr};
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions.actions, &attributes.attributes, argv,
                      environ) != 0)
        return nullptr;
    ::shutdown(ours.fd, SHUT_RD);
    const int channel = std::exchange(ours.fd, -1);
    return std::unique_ptr<Guardian>(new Guardian(channel, pid, std::move(state)));
}

// MOXEL's SIGCHLD is left as it is (its other children may be waited for), and nothing blocks
// here: a guardian that is restoring must not hold up MOXEL's exit. One that has ended is reaped
// now; one still at work is inherited, once MOXEL has ended, by a process that reaps.
Guardian::~Guardian() {
    ::close(channel_);
    ::waitpid(pid_, nullptr, WNOHANG);
}

// Read by the guardian only once our end of the channel has closed, after all we did.
void Guardian::arrowChanged() { state_->arrow.store(guardian::kChanged, std::memory_order_release); }

void Guardian::arrowOriginal() {
    state_->arrow.store(guardian::kOriginal, std::memory_order_release);
}

void Guardian::instanceIs(unsigned long window) {
    state_->instance.store(static_cast<std::uint32_t>(window), std::memory_order_release);
}

void Guardian::serverIs(const ServerProcess& server) {
    state_->serverStarted.store(server.started, std::memory_order_relaxed);
    state_->serverPid.store(server.pid, std::memory_order_relaxed);
}

}  // namespace x11
