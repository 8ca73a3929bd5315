// The signals that ask MOXEL to end (SIGINT, SIGTERM, SIGHUP), turned into something the event
// loop can wait on, so that the program ends through its window as Close would end it.
#pragma once

namespace x11 {

// Installs the handlers; the returned descriptor becomes readable when one arrives, and stays so
// until AcknowledgeEndSignals. -1 when they cannot be installed.
int WatchEndSignals();

// Empties the descriptor: it becomes readable again only when another signal arrives.
void AcknowledgeEndSignals();

// True once an ending signal has arrived.
bool EndSignalArrived();

}  // namespace x11
