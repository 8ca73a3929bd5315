/*
 * Scans /proc for the guardian programs and works from the text of each process's stat and
 * cmdline. Nothing is cached, so each call sees the processes as they are then, and one that ends
 * before its stat is read is left out. The wait repeats this scan, judging each match by its
 * parent, until none is left or time is up.
 */
#include "guardian_processes.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

namespace xtest {

namespace {

struct Stat {
    std::string name;
    char state = 0;
    pid_t parent = 0;
};

// /proc/PID/stat: "pid (name) state ppid ...", the name holding anything but no ')' after it.
bool ReadStat(pid_t pid, Stat& stat) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(file, line)) return false;
    // The last ')' ends the name: "12 (a) b) S 1" gives the name "a) b" and leaves " S 1" to
    // parse.
    const auto open = line.find('('), close = line.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    stat.name = line.substr(open + 1, close - open - 1);
    std::istringstream rest(line.substr(close + 1));
    return static_cast<bool>(rest >> stat.state >> stat.parent);
}

std::vector<std::string> Arguments(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline");
    std::vector<std::string> args;
    for (std::string arg; std::getline(file, arg, '\0');) args.push_back(arg);
    return args;
}

bool Runs(pid_t pid) {
    Stat stat;
    return ReadStat(pid, stat) && stat.state != 'Z';
}

}  // namespace

std::vector<GuardianProcess> GuardianProcesses() {
    std::vector<GuardianProcess> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        // Skips entries such as /proc/self and /proc/meminfo, on which stoi would throw.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        Stat stat;
        if (!ReadStat(pid, stat) || stat.state == 'Z') continue;
        // The kernel cuts this name to 15 characters; "moxel-guardian", with 14, still fits whole.
        if (stat.name != "moxel-guardian" && stat.name != "moxel-restore") continue;
        const std::vector<std::string> args = Arguments(pid);
        // cmdline reads empty if the process ended after its stat was read; display is then empty.
        found.push_back({pid, stat.parent, stat.name, args.size() > 1 ? args[1] : ""});
    }
    return found;
}

std::vector<pid_t> GuardiansOf(pid_t parent) {
    std::vector<pid_t> guardians;
    for (const GuardianProcess& guardian : GuardianProcesses())
        if (guardian.name == "moxel-guardian" && guardian.parent == parent)
            guardians.push_back(guardian.pid);
    return guardians;
}

std::vector<pid_t> AwaitGuardiansOf(const std::string& display, std::chrono::milliseconds bound) {
    const auto deadline = std::chrono::steady_clock::now() + bound;
    auto atWork = [&] {
        std::vector<pid_t> pids;
        for (const GuardianProcess& guardian : GuardianProcesses()) {
            if (guardian.display != display) continue;
            Stat parent;
            // An orphaned guardian gets a new parent, which runs too, so the parent's name is
            // checked as well.
            const bool guarding = guardian.name == "moxel-guardian" && Runs(guardian.parent) &&
                                  ReadStat(guardian.parent, parent) &&
                                  (parent.name == "moxel" || guardian.parent == ::getpid());
            if (!guarding) pids.push_back(guardian.pid);
        }
        return pids;
    };
    std::vector<pid_t> left;
    // Scans before looking at the clock, so even a zero bound gets one scan.
    while (!(left = atWork()).empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (pid_t pid : left) ::kill(pid, SIGKILL);
    return left;
}

}  // namespace xtest
