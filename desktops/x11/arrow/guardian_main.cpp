// moxel-guardian DISPLAY: started by moxel with its channel and its state (guardian_protocol.h).
// It waits for moxel's end, small; if moxel's arrow was in place then, it becomes moxel-restore,
// the program beside it that links the X libraries and puts the theme's arrow back on moxel's
// server. What keeps it from that it says in one line on standard error (moxel's), and ends
// with 1 (2 for arguments it was not started with).
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <initializer_list>

#include <sys/mman.h>
#include <unistd.h>

#include "guardian_protocol.h"

namespace {

using namespace x11::guardian;

// The program beside this one, in `path` (of `size` bytes); false when there is no room.
bool Beside(const char* name, char* path, unsigned long size) {
    const ssize_t n = ::readlink("/proc/self/exe", path, size);
    if (n <= 0 || static_cast<unsigned long>(n) >= size) return false;
    unsigned long dir = static_cast<unsigned long>(n);
    while (dir > 0 && path[dir - 1] != '/') --dir;
    unsigned long i = 0;
    for (; name[i] != '\0'; ++i)
        if (dir + i + 1 >= size) return false;
        else path[dir + i] = name[i];
    path[dir + i] = '\0';
    return true;
}

// One line on standard error, "moxel-guardian: " and the pieces, written at once (cut to fit what
// it holds); nothing is allocated.
int Say(int status, std::initializer_list<const char*> pieces) {
    char line[512] = "moxel-guardian: ";
    std::size_t used = std::strlen(line);
    for (const char* piece : pieces)
        for (; *piece != '\0' && used + 1 < sizeof line; ++piece) line[used++] = *piece;
    line[used++] = '\n';
    [[maybe_unused]] const ssize_t written = ::write(2, line, used);
    return status;
}

// The number in decimal, in `text` (room for any 64-bit number and its end).
void Decimal(unsigned long long number, char (&text)[24]) {
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + number % 10);
        number /= 10;
    } while (number != 0);
    for (int i = 0; i < n; ++i) text[i] = reversed[n - 1 - i];
    text[n] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Say(2, {"usage: moxel-guardian DISPLAY, as moxel starts it"});
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigset_t outlived;
    sigemptyset(&outlived);
    for (int sig : kOutlivedSignals) {
        ::sigaction(sig, &ignore, nullptr);
        sigaddset(&outlived, sig);
    }
    ::sigprocmask(SIG_UNBLOCK, &outlived, nullptr);
    void* page = ::mmap(nullptr, sizeof(State), PROT_READ, MAP_SHARED, kStateFd, 0);
    const int mapError = errno;
    // Closed only now, with the signals set: what it holds from here on is its channel alone.
    ::close(kStateFd);
    if (page == MAP_FAILED)
        return Say(1, {"cannot read the state moxel shares, so cannot tell its arrow at its end: ",
                       std::strerror(mapError)});
    const auto* state = static_cast<const State*>(page);

    for (;;) {
        char unused[16];
        const ssize_t n = ::read(kChannelFd, unused, sizeof unused);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    if (state->arrow.load(std::memory_order_acquire) != kChanged) return 0;
    char instance[24], pid[24], started[24];
    Decimal(state->instance.load(std::memory_order_acquire), instance);
    const int serverPid = state->serverPid.load(std::memory_order_relaxed);
    Decimal(static_cast<unsigned long long>(serverPid), pid);
    Decimal(state->serverStarted.load(std::memory_order_relaxed), started);

    ::close(kChannelFd);
    char restore[4096];
    if (!Beside(kRestoreName, restore, sizeof restore))
        return Say(1, {"cannot name moxel-restore beside it: moxel's arrow stays in place"});
    char* restoreArgv[] = {restore, argv[1], instance, pid, started, nullptr};
    if (serverPid <= 0) restoreArgv[3] = nullptr;  // a server moxel could not tell
    ::execv(restore, restoreArgv);
    const int execError = errno;
    return Say(1, {"cannot run ", restore, ": ", std::strerror(execError),
                   "; moxel's arrow stays in place"});
}
