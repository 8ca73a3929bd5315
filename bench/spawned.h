// A program started as a desktop starts one (posix_spawn: no copy of our own memory first), its
// output discarded, with a pollable handle on its end.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace bench {

class Spawned {
public:
    enum class Group { Ours, OwnGroup };
    // `env` entries ("NAME=value") are set on top of ours; OwnGroup makes it lead a process group
    // of its own. Check started().
    Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env,
            Group group = Group::Ours);
    // Killed (SIGKILL) and reaped if it still runs.
    ~Spawned();
    Spawned(const Spawned&) = delete;
    Spawned& operator=(const Spawned&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    // Readable once it has ended (a pidfd); -1 when none could be had.
    int endFd() const { return pidfd_; }
    void signal(int sig);
    // Its exit code, or 128 + the signal, once ended within `timeout`.
    std::optional<int> wait(std::chrono::milliseconds timeout);

private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
};

}  // namespace bench
