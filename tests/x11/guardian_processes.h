// moxel's guardians on this machine, found among its processes: each moxel-guardian, and what one
// becomes to restore, moxel-restore. A guardian outlives its moxel; a test must not let one
// outlive the test.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include <sys/types.h>

namespace xtest {

struct GuardianProcess {
    pid_t pid = 0;
    pid_t parent = 0;
    std::string name;     // moxel-guardian or moxel-restore
    std::string display;  // the display it was given
};

// Those that run (zombies left out).
std::vector<GuardianProcess> GuardianProcesses();

// The moxel-guardian children of `parent`.
std::vector<pid_t> GuardiansOf(pid_t parent);

// Waits, within `bound`, until no guardian of `display` is left but those still waiting for a
// moxel (or for this process) that runs: a moxel ended, its guardian restores, and must be done
// before the display's server goes, or it would find another server under the same name. Those
// left after the bound are killed. The pids of those killed.
std::vector<pid_t> AwaitGuardiansOf(const std::string& display, std::chrono::milliseconds bound);

}  // namespace xtest
