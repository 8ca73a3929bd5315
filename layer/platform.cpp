#include "platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include "system.h"
#include "utf8_path.h"

namespace layer {

std::unique_ptr<Platform> Platform::Start(Machine machine, Desktop& desktop, std::string& error) {
    error = MachineProblem(machine);
    if (!error.empty()) return nullptr;
    auto system = std::make_unique<System>(std::move(machine), desktop);
    system->makeCurrent();
    return std::unique_ptr<Platform>(new Platform(std::move(system)));
}

Platform::Platform(std::unique_ptr<System> system) : system_(std::move(system)) {}

Platform::~Platform() = default;

User& Platform::user() { return *system_; }

const User& Platform::user() const { return *system_; }

int Platform::runInstance(bool pretendPrevious) {
    System& system = *system_;
    HINSTANCE previous = system.runningInstances.empty() ? 0 : system.runningInstances.back();
    if (previous == 0 && pretendPrevious) previous = system.newHandle();
    HINSTANCE instance = system.newHandle();
    if (instance == 0) return -1;
    system.runningInstances.push_back(instance);
    char commandLine[] = "";
    int code = WinMain(instance, previous, commandLine, SW_SHOWNORMAL);
    std::erase(system.runningInstances, instance);
    system.startDrop.reset();  // it was this instance's, dropped or not
    return code;
}

void Platform::dropAtStart(std::string path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(PathOfUtf8(path), error);
    // A name no absolute path can be made of reaches the program as given, which then says so.
    system_->startDrop = error ? std::move(path) : Utf8OfPath(absolute);
}

bool Platform::CanRunInstanceApart() {
#ifdef _WIN32
    return false;
#else
    return true;
#endif
}

int Platform::runInstanceApart() {
#ifdef _WIN32
    return -1;  // Windows has no fork to copy the machine with
#else
    std::fflush(nullptr);  // what is written so far is written once, not again by the copy
    pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        int code = runInstance();
        std::fflush(nullptr);
        ::_exit(code & 0xFF);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
}

}  // namespace layer
