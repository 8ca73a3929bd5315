/*
 * Ties a checked machine to the System that models it and runs program instances on that System.
 * The list of running instances lives there, which is how a nested run finds its predecessor.
 */
#include "platform.h"

#include <algorithm>

#include "host.h"
#include "system.h"
#include "utf8_path.h"

namespace layer {

// On success the error is left empty. The System is made current before anyone holds the platform,
// since the service calls reach it through Sys().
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
    // Read before this instance joins the list, or it would be given itself as its predecessor.
    HINSTANCE previous = system.runningInstances.empty() ? 0 : system.runningInstances.back();
    if (previous == 0 && pretendPrevious) previous = system.newHandle();
    HINSTANCE instance = system.newHandle();
    if (instance == 0) return -1;
    system.runningInstances.push_back(instance);
    char commandLine[] = "";
    int code = WinMain(instance, previous, commandLine, SW_SHOWNORMAL);
    // Removed by value, so the entry goes wherever it stands in the list.
    std::erase(system.runningInstances, instance);
    system.startDrop.reset();  // it was this instance's, dropped or not
    return code;
}

// A name no full path can be made of reaches the program as given, which then says so.
void Platform::dropAtStart(std::string path) { system_->startDrop = FullPath(std::move(path)); }

bool Platform::CanRunInstanceApart() { return host::CanCopyProcess(); }

int Platform::runInstanceApart() {
    // The copy has the list of running instances too, so the new one sees the newest of them as
    // its predecessor.
    return host::RunInCopy([this] { return runInstance(); });
}

}  // namespace layer
