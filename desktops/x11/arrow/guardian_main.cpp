// moxel-guardian DISPLAY: started by moxel with its channel and its state (guardian_protocol.h).
// It waits for moxel's end, small; if moxel's arrow was in place then, it becomes moxel-restore,
// the program beside it that links the X libraries and puts the theme's arrow back.
#include <atomic>
#include <cerrno>
#include <csignal>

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

// `value` in decimal, in `text` (of `size` bytes, room for any 32-bit value).
void Decimal(std::uint32_t value, char* text, unsigned long size) {
    char digits[10];
    unsigned long n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < sizeof digits);
    unsigned long i = 0;
    for (; i < n && i + 1 < size; ++i) text[i] = digits[n - 1 - i];
    text[i] = '\0';
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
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
    // Closed only now, with the signals set: what it holds from here on is its channel alone.
    ::close(kStateFd);
    if (page == MAP_FAILED) return 1;
    const auto* state = static_cast<const State*>(page);

    for (;;) {
        char unused[16];
        const ssize_t n = ::read(kChannelFd, unused, sizeof unused);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
    }
    if (state->arrow.load(std::memory_order_acquire) != kChanged) return 0;

    ::close(kChannelFd);
    char restore[4096];
    if (!Beside(kRestoreName, restore, sizeof restore)) return 1;
    char instance[16];
    Decimal(state->instance.load(std::memory_order_acquire), instance, sizeof instance);
    char* restoreArgv[] = {restore, argv[1], instance, nullptr};
    ::execv(restore, restoreArgv);
    return 1;
}
