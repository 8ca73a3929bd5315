// Starting the program: the platform loads an instance and calls its WinMain.
#pragma once

#include "system.h"

namespace layer {

// Runs one instance of the program to its end and returns its exit code. The instance sees
// the newest instance still running as hPrevInstance; `pretendPrevious` makes it see one
// even when none runs.
int RunInstance(System& system, bool pretendPrevious = false);

// Runs a further instance with a data segment of its own, as the platform gave each instance:
// in a process of its own, on a copy of the machine that ends with it, so that nothing it
// does to the program's data reaches the instances already running. Returns its exit code,
// (its low eight bits), or -1 when it could not be started.
int RunInstanceApart(System& system);

}  // namespace layer
