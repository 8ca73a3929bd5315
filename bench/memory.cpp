/*
 * Reads the memory of processes from /proc, finds a process's helpers and mapped libraries, and
 * runs a program under ptrace to read its memory just as it exits. FieldKiB is the reader below
 * MemoryOf, which SettledMemoryOf repeats until the figure holds still and RunToExit calls at the
 * exit stop. Anything that cannot be read comes back as an empty optional, not as zero.
 */
#include "memory.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

namespace {

// A "Field:   N kB" line of a /proc file; -1 when it is not there.
long FieldKiB(const std::string& path, const std::string& field) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

}  // namespace

bool WriteBackFileSystemOf(const std::string& program) {
    // syncfs takes an open descriptor and writes back the whole file system it lies on, so opening
    // the program for reading is enough.
    const int fd = ::open(program.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool written = ::syncfs(fd) == 0;
    ::close(fd);
    return written;
}

std::optional<Memory> MemoryOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
    // Each field opens the file anew, so the two figures are taken a moment apart.
    Memory m{FieldKiB(path, "Rss"), FieldKiB(path, "Private_Dirty")};
    if (m.rssKiB < 0 || m.privateDirtyKiB < 0) return std::nullopt;
    return m;
}

std::optional<Memory> SettledMemoryOf(pid_t pid) {
    std::optional<Memory> last = MemoryOf(pid);
    // Settled means three readings in a row with the same Rss as the one before. After 30
    // readings, about 3 s, the last one is returned even if it still changes.
    for (int same = 0, reads = 0; last && same < 3 && reads < 30; ++reads) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const std::optional<Memory> now = MemoryOf(pid);
        if (!now) return std::nullopt;
        same = now->rssKiB == last->rssKiB ? same + 1 : 0;
        last = now;
    }
    return last;
}

std::vector<pid_t> Helpers(pid_t pid) {
    std::vector<pid_t> children, group;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ignored)) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // "PID (COMM) STATE PPID PGRP ...", where COMM may hold anything, parentheses too.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // From "42 (a) b) S 7 40" the last parenthesis leaves "S 7 40": parent 7, group 40.
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0, pgrp = 0;
        rest >> state >> ppid >> pgrp;
        const auto id = static_cast<pid_t>(std::atol(stat.c_str()));
        if (id == pid) continue;
        if (ppid == pid) children.push_back(id);
        if (pgrp == pid) group.push_back(id);
    }
    // A helper that has left its parent is still found by the group, which works only if `pid`
    // leads a group of its own.
    return children.empty() ? group : children;
}

bool Maps(pid_t pid, const std::string& part) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(in, line);) {
        const auto slash = line.rfind('/');
        // Searched from the last slash on, so a directory with that name does not match.
        if (slash != std::string::npos && line.find(part, slash) != std::string::npos) return true;
    }
    return false;
}

std::optional<AtExit> RunToExit(const std::vector<std::string>& argv) {
    std::vector<std::string> args = argv;
    std::vector<char*> argp;
    for (auto& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execvp(argp[0], argp.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);  // stopped at its exec
    if (!WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    AtExit at;
    bool read = false;
    for (long sig = 0;; sig = 0) {
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(sig));
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8))) {
            const std::optional<Memory> m = MemoryOf(pid);
            at.peakKiB = FieldKiB("/proc/" + std::to_string(pid) + "/status", "VmHWM");
            if (m) at.memory = *m;
            read = m.has_value() && at.peakKiB >= 0;
        } else {
            sig = WSTOPSIG(status);  // passed on
        }
    }
    // Figures count only from a program that ended by itself with status 0.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !read) return std::nullopt;
    return at;
}

}  // namespace bench
