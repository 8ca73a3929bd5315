/*
 * The handler writes a byte into a pipe whose read end the event loop watches, and sets a flag
 * that stays set after the pipe is drained.
 */
#include "end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

namespace x11 {

namespace {

int g_pipe[2] = {-1, -1};
volatile sig_atomic_t g_arrived = 0;

void OnEndSignal(int) {
    // write may change errno, which the interrupted code could be about to read.
    int saved = errno;
    g_arrived = 1;
    char byte = 1;
    [[maybe_unused]] ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

int WatchEndSignals() {
    if (g_pipe[0] >= 0) return g_pipe[0];
    // Non-blocking, so a full pipe cannot stall the handler and draining stops once it is empty.
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
    struct sigaction action {};
    action.sa_handler = OnEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (::sigaction(sig, &action, nullptr) != 0) return -1;
    return g_pipe[0];
}

void AcknowledgeEndSignals() {
    char bytes[16];
    while (g_pipe[0] >= 0 && ::read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool EndSignalArrived() { return g_arrived != 0; }

}  // namespace x11
