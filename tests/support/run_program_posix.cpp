/*
 * Spawns a program with posix_spawn, its output going to two files in a temporary folder, and
 * turns its end into a Ran. With files instead of pipes nothing has to read while the program
 * runs, and it cannot block on a full pipe. RunProgram waits on a pidfd up to the limit, kills an
 * overdue program, reaps it, and then reads the files. `dir` lives until the function returns, so
 * the files are still there at that point.
 */
#include "run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>

#include "temp_dir.h"

extern char** environ;

namespace fixtures {
namespace {

std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string NameOf(const std::string& entry) { return entry.substr(0, entry.find('=')); }

// A change first drops the inherited entry of the same whole name, then the changes with an = are
// appended. With "DISPLAY" and "LANG=C", DISPLAY is gone and LANG appears once, as C.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool changed = false;
        for (const std::string& change : changes) changed = changed || NameOf(change) == NameOf(entry);
        if (!changed) env.push_back(entry);
    }
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) env.push_back(change);
    return env;
}

// The pointers lead into the strings of `words`, which must outlive their use and stay unresized;
// the closing null ends the list for posix_spawn.
std::vector<char*> Pointers(std::vector<std::string>& words) {
    std::vector<char*> pointers;
    for (std::string& word : words) pointers.push_back(word.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace

Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment, std::chrono::seconds limit) {
    TempDir dir;
    const std::string out = (dir.path() / "stdout").string(), err = (dir.path() / "stderr").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = EnvironmentWith(environment);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, Pointers(argv).data(),
                                    Pointers(env).data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number instead of setting errno, and on failure there is no
    // child to wait for.
    if (spawned != 0) return {-1, "", program + " could not be started: " + std::strerror(spawned) + "\n"};

    // Its end, waited for on a pidfd, so that the limit holds whatever the machine's load.
    const int endFd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    pollfd ended{endFd, POLLIN, 0};
    int polled = 0;
    do polled = ::poll(&ended, 1, static_cast<int>(std::chrono::milliseconds(limit).count()));
    while (polled < 0 && errno == EINTR);
    std::string overdue;
    if (endFd >= 0 && polled == 0) {
        ::kill(pid, SIGKILL);
        overdue = program + " was still running after " + std::to_string(limit.count()) + " s\n";
    }
    if (endFd >= 0) ::close(endFd);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    // A program that ends between the poll and the kill still counts as overdue: its exit status
    // gives way to -1, in step with the text added to `err`.
    Ran ran{WIFEXITED(raw) && overdue.empty() ? WEXITSTATUS(raw) : -1, Slurp(out), Slurp(err)};
    if (!overdue.empty()) ran.err += overdue;
    else if (WIFSIGNALED(raw)) ran.err += program + " was ended by signal " + std::to_string(WTERMSIG(raw)) + "\n";
    return ran;
}

}  // namespace fixtures
