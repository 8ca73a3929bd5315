// Starting the program: the platform loads an instance and calls its WinMain.
#pragma once

#include "system.h"

namespace layer {

// Runs one instance of the program to its end and returns its exit code. The instance sees
// the newest instance still running as hPrevInstance; `pretendPrevious` makes it see one
// even when none runs.
int RunInstance(System& system, bool pretendPrevious = false);

}  // namespace layer
