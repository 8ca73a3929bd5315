// moxel-sim's second instance where the layer cannot run one apart (Platform::CanRunInstanceApart),
// one file per host, chosen by CMake. Windows has no fork to copy the machine with: a copy of
// moxel-sim is started on the same command line with the actions read so far, which it repeats
// unseen before it runs the second instance (Console::replayThenRunSecondInstance). What the copy
// does stays in its process, as a forked copy's does; what it shows goes to the same output.
#pragma once

#include <string>
#include <vector>

#include "console.h"

namespace sim {

// What runs the copy of moxel-sim started with `args` (its exit code, which is the second
// instance's; -1 when it could not be started); none where the layer copies the process itself.
Console::ApartRunner SecondInstanceRunner(std::vector<std::string> args);

}  // namespace sim
