/*
 * Identifies a server by its process id together with its start time, so a reused id does not
 * match. ServerOf takes the id from the socket's peer credentials and the time from StartTime;
 * StillRuns reads the time again for a known id, and Reaches compares a fresh pair.
 */
#include "server_process.h"

#include <fstream>
#include <sstream>
#include <string>

#include <sys/socket.h>

namespace x11 {

namespace {

// Field 22 of /proc/PID/stat. The name before it, in parentheses, may hold spaces and
// parentheses itself, but not after its last ')'.
std::optional<unsigned long long> StartTime(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    if (!std::getline(file, stat)) return std::nullopt;
    const std::size_t nameEnd = stat.rfind(')');
    if (nameEnd == std::string::npos) return std::nullopt;
    std::istringstream fields(stat.substr(nameEnd + 1));
    std::string skipped;
    // The text after the name starts at field 3, so 19 words (fields 3 to 21) are dropped.
    for (int field = 3; field < 22; ++field)
        if (!(fields >> skipped)) return std::nullopt;
    unsigned long long started = 0;
    if (!(fields >> started)) return std::nullopt;
    return started;
}

}  // namespace

std::optional<ServerProcess> ServerOf(int connection) {
    ucred peer{};
    socklen_t size = sizeof peer;
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.pid <= 0)
        return std::nullopt;
    const std::optional<unsigned long long> started = StartTime(peer.pid);
    if (!started) return std::nullopt;
    return ServerProcess{peer.pid, *started};
}

// When the stat file cannot be read, the empty result equals no number, so the answer is false.
bool StillRuns(const ServerProcess& server) { return StartTime(server.pid) == server.started; }

bool Reaches(int connection, const std::optional<ServerProcess>& server) {
    return !server || ServerOf(connection) == server;
}

}  // namespace x11
