// What a process keeps in memory, as the kernel counts it, and the processes around it.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace bench {

struct Memory {
    long rssKiB = -1, privateDirtyKiB = -1;  // /proc/PID/smaps_rollup: Rss, Private_Dirty
};

// Nothing when the process is gone or its files cannot be read.
std::optional<Memory> MemoryOf(pid_t pid);
// Once Rss has stayed the same over three reads 100 ms apart (or after 3 s).
std::optional<Memory> SettledMemoryOf(pid_t pid);

// Writes what the file system of the program holds to disk. Pages of a file written since the
// last write-back are dirty in the page cache, and a process that maps them counts them in its
// Private_Dirty as if it had written them itself: a program just built (and its guardian beside
// it) would seem hundreds of KiB heavier than it is. False when it could not be done.
bool WriteBackFileSystemOf(const std::string& program);

// The processes a program started to help it: its children, or where it has none, the others of
// the process group it leads (a helper started through a fork of a fork is no child of it).
std::vector<pid_t> Helpers(pid_t pid);

// The shared objects mapped into the process whose file name contains `part` ("libfltk").
bool Maps(pid_t pid, const std::string& part);

// A program run to its end under ptrace, its memory read as it exits (the exit stop, before its
// pages are gone): smaps_rollup, and VmHWM (its peak; wait4's ru_maxrss would also count the pages
// it had from us before its exec). Nothing when it cannot be run or fails.
struct AtExit {
    Memory memory;
    long peakKiB = -1;
};
std::optional<AtExit> RunToExit(const std::vector<std::string>& argv);

}  // namespace bench
