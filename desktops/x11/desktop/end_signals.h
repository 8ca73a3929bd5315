// The signals that ask MOXEL to end (SIGINT, SIGTERM, SIGHUP), turned into something the event
// loop can wait on, so that the program ends through its window as Close would end it.
#pragma once

namespace x11 {

// Installs the handlers; the returned descriptor becomes readable once one has arrived.
// -1 when they cannot be installed.
int WatchEndSignals();

// True once an ending signal has arrived; the descriptor is drained.
bool EndSignalArrived();

}  // namespace x11
