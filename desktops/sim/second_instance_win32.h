// moxel-sim's second instance on Windows, which has no fork to copy the machine with: a copy of
// moxel-sim is started on the same command line with the actions read so far, which it repeats
// unseen before it runs the second instance (Console::replayThenRunSecondInstance). What the copy
// does stays in its process, as a forked copy's does; what it shows goes to the same output.
#pragma once

#include <string>
#include <vector>

namespace sim {

// The copy's exit code, which is the second instance's; -1 when the copy could not be started.
int RunSecondInstanceInACopy(const std::vector<std::string>& args,
                             const std::vector<std::string>& actions);

}  // namespace sim
