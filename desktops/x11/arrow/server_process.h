// Which X server a connection reaches, when the server runs on this machine: its process, told
// apart from a later process that got the same id by the time it started. The display's name
// alone does not say it: once a server has ended, the next one started may take its number.
#pragma once

#include <optional>

#include <sys/types.h>

namespace x11 {

struct ServerProcess {
    pid_t pid = 0;
    unsigned long long started = 0;  // in clock ticks since boot, as /proc tells it
    bool operator==(const ServerProcess&) const = default;
};

// The process that listens at the other end of a connection's descriptor. Nothing when that
// cannot be known: a connection over TCP, or a server this process cannot see.
std::optional<ServerProcess> ServerOf(int connection);

// The process still runs: the same one, not another that got its id since.
bool StillRuns(const ServerProcess& server);

// The connection may be used for what was done on `server`: it reaches that server, or no server
// was given. A connection made anew by name may reach another.
bool Reaches(int connection, const std::optional<ServerProcess>& server);

}  // namespace x11
