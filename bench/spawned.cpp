/*
 * Starts a child process with its standard streams on /dev/null, and signals it, waits for it and
 * reaps it. Its exit status is collected once and kept; after that the pid may belong to another
 * process, so signal and the destructor leave it alone. A pidfd, where the kernel gives one, lets
 * the wait end as soon as the child does.
 */
#include "spawned.h"

#include <csignal>
#include <cstring>
#include <map>
#include <thread>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace bench {

namespace {

// Overrides go in after the inherited entries, so they win and each name appears once. An entry
// without "=" is dropped, so a variable can be emptied this way but not removed.
std::vector<std::string> Environment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> vars;
    auto put = [&](const std::string& entry) {
        const auto eq = entry.find('=');
        if (eq != std::string::npos) vars[entry.substr(0, eq)] = entry;
    };
    for (char** e = environ; *e != nullptr; ++e) put(*e);
    for (const auto& entry : overrides) put(entry);
    std::vector<std::string> out;
    for (auto& [name, entry] : vars) out.push_back(entry);
    return out;
}

// The pointers are borrowed: the strings must stay alive and unchanged until the spawn returns.
// The null ends the list, as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (auto& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

Spawned::Spawned(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 Group group) {
    std::vector<std::string> args = argv, vars = Environment(env);
    std::vector<char*> argp = Pointers(args), envp = Pointers(vars);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (group == Group::OwnGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 stands for the child's own pid, which makes it leader of a new group.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argp[0], &actions, &attributes, argp.data(), envp.data()) == 0) {
        pid_ = pid;
        pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    }
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
}

Spawned::~Spawned() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
}

void Spawned::signal(int sig) {
    if (pid_ > 0 && !status_) ::kill(pid_, sig);
}

std::optional<int> Spawned::wait(std::chrono::milliseconds timeout) {
    if (status_ || pid_ <= 0) return status_;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(timeout.count()));
    } else {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return status_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // Both ways of waiting end in this check, which does not block; an empty result means still
    // running. Death by signal reads as 128 plus its number: SIGTERM, 15, gives 143.
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_)
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
}

}  // namespace bench
