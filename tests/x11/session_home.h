// A home of its own for the programs a test starts: what they keep (runtime sockets, settings,
// caches, data) goes into a folder of the test process's, never into the user's HOME nor loose
// into the temporary folder. It is made when first needed and removed when the process ends:
// normally at its exit, after whatever of the session still runs is ended; and should the
// process die without exiting (killed, aborted), by a watcher that sees it gone.
#pragma once

#include <string>
#include <vector>

namespace xtest {

// The environment's entries that point a program there: XDG_RUNTIME_DIR (mode 0700, as the
// programs that use it demand), XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME, XDG_STATE_HOME.
const std::vector<std::string>& SessionHomeEnvironment();

// Its runtime folder, where a session's sockets belong (a session bus's, say).
const std::string& SessionRuntimeFolder();

}  // namespace xtest
