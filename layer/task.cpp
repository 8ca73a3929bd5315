#include "task.h"

#include <algorithm>

namespace layer {

int RunInstance(System& system, bool pretendPrevious) {
    HINSTANCE previous = system.runningInstances.empty() ? 0 : system.runningInstances.back();
    if (previous == 0 && pretendPrevious) previous = system.newHandle();
    HINSTANCE instance = system.newHandle();
    system.runningInstances.push_back(instance);
    char commandLine[] = "";
    int code = WinMain(instance, previous, commandLine, SW_SHOWNORMAL);
    std::erase(system.runningInstances, instance);
    return code;
}

}  // namespace layer
