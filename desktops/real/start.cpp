#include "start.h"

#include <memory>

#include "machine.h"
#include "platform.h"

namespace real {

int Run(RealDesktop& desktop, const StartUp& start) {
    // In a box, since moxel is mostly started where no terminal shows what it writes.
    if (start.guardianMissing)
        desktop.messageBox(0,
                           "MOXEL could not start its guardian: if MOXEL is killed, the original "
                           "arrow will not come back by itself.",
                           "WARNING", MB_ICONEXCLAMATION);
    layer::Machine machine;
    machine.version = layer::VersionWord(3, 10);
    machine.arrowShape = desktop.initialArrow();
    std::string error;
    std::unique_ptr<layer::Platform> platform =
        layer::Platform::Start(std::move(machine), desktop, error);
    // Shown even once the end has begun: nothing else would tell the user why MOXEL is gone.
    if (!platform) {
        desktop.showMessageBox(0, "MOXEL cannot start: " + error + ".", "WARNING", MB_ICONSTOP);
        return 1;
    }
    if (start.file) platform->dropAtStart(*start.file);
    return platform->runInstance(start.previousInstance);
}

}  // namespace real
