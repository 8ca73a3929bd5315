/*
 * Runs the program's WinMain as an instance, either in this process or in a forked child.
 */
#include "task.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <sys/wait.h>
#include <unistd.h>

namespace layer {

int RunInstance(System& system, bool pretendPrevious) {
    HINSTANCE previous = system.runningInstances.empty() ? 0 : system.runningInstances.back();
    // The pretended handle is never listed as running; the counter has moved past it, so the
    // instance's own handle differs.
    if (previous == 0 && pretendPrevious) previous = system.newHandle();
    HINSTANCE instance = system.newHandle();
    system.runningInstances.push_back(instance);
    char commandLine[] = "";
    int code = WinMain(instance, previous, commandLine, SW_SHOWNORMAL);
    std::erase(system.runningInstances, instance);
    return code;
}

int RunInstanceApart(System& system) {
    std::fflush(nullptr);  // what is written so far is written once, not again by the copy
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int code = RunInstance(system);
        std::fflush(nullptr);
        ::_exit(code & 0xFF);
    }
    int status = 0;
    // A signal can interrupt the wait, which is then simply repeated.
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    // A child ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace layer
