#include "session_home.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "process.h"

namespace xtest {

namespace {

constexpr auto kEndBound = std::chrono::seconds(10);

// Each variable and the folder it names.
constexpr std::pair<const char*, const char*> kFolders[] = {
    {"XDG_RUNTIME_DIR", "runtime"}, {"XDG_CONFIG_HOME", "config"}, {"XDG_CACHE_HOME", "cache"},
    {"XDG_DATA_HOME", "data"},      {"XDG_STATE_HOME", "state"}};

// The kernel's calls themselves: the C library's header for them has no C++ linkage here.
int PidfdOpen(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
bool PidfdKill(int handle) { return ::syscall(SYS_pidfd_send_signal, handle, SIGKILL, nullptr, 0) == 0; }

bool HasEntry(pid_t pid, const std::string& entry) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/environ");
    for (std::string e; std::getline(file, e, '\0');)
        if (e == entry) return true;
    return false;
}

// The processes whose environment holds `entry`: the session's programs, and what they started
// (a bus's services), which inherit it, wherever they now hang in the tree of processes.
std::vector<pid_t> ProcessesWith(const std::string& entry) {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& e : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const pid_t pid = std::stoi(name);
        if (HasEntry(pid, entry)) found.push_back(pid);
    }
    return found;
}

class SessionHome {
public:
    SessionHome() : owner_(::getpid()) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "xtest-session-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("no folder for the session's programs could be made (" +
                                     pattern + "): " + std::strerror(errno));
        folder_ = pattern;
        for (const auto& [variable, name] : kFolders) {
            const std::string path = folder_ + "/" + name;
            if (::mkdir(path.c_str(), 0700) != 0) {
                const int error = errno;
                std::error_code ignored;
                std::filesystem::remove_all(folder_, ignored);
                throw std::runtime_error("cannot make " + path + ": " + std::strerror(error));
            }
            environment_.push_back(std::string(variable) + "=" + path);
        }
        runtime_ = folder_ + "/runtime";
        watch();
    }

    // A forked copy of the process that exits leaves the folder to the process.
    ~SessionHome() {
        if (::getpid() != owner_) return;
        endWhatStillRuns();
        std::error_code error;
        std::filesystem::remove_all(folder_, error);
        if (watched_ >= 0) ::close(watched_);
    }

    SessionHome(const SessionHome&) = delete;
    SessionHome& operator=(const SessionHome&) = delete;

    const std::vector<std::string>& environment() const { return environment_; }
    const std::string& runtime() const { return runtime_; }

private:
    // A shell that removes the folder once the end of a pipe that only this process holds
    // closes: when the process ends, however it ends. The shell leaves it to a copy of itself
    // that no longer descends from the process, so that what ends a test's processes (a test
    // runner's time limit) does not end it too.
    void watch() {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return;  // it is removed at the exit all the same
        Process starter({"/bin/sh", "-c", "cd / && (cat <&\"$1\" >/dev/null; rm -rf -- \"$0\") &",
                         folder_, std::to_string(ends[0])},
                        {}, ProcessOptions{.output = Output::Discarded, .inherit = {ends[0]},
                                           .deathSignal = 0});
        ::close(ends[0]);
        starter.wait(kEndBound);
        watched_ = ends[1];
    }

    // What the session started and still runs is ended before the folder goes, or it could
    // write there after (a bus's service outlives its bus a while, and saves its settings as it
    // ends). Each is held by a handle of its own before it is told, so that no other process
    // that has taken its number is.
    void endWhatStillRuns() {
        const std::string mark = environment_.front();
        std::vector<int> ending;
        for (pid_t pid : ProcessesWith(mark)) {
            const int handle = PidfdOpen(pid);
            if (handle < 0) continue;
            if (HasEntry(pid, mark) && PidfdKill(handle))
                ending.push_back(handle);
            else
                ::close(handle);
        }
        const auto deadline = std::chrono::steady_clock::now() + kEndBound;
        for (int handle : ending) {
            pollfd p{handle, POLLIN, 0};
            for (;;) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - std::chrono::steady_clock::now());
                const int r = ::poll(&p, 1, left.count() > 0 ? static_cast<int>(left.count()) : 0);
                if (r >= 0 || errno != EINTR) break;
            }
            ::close(handle);
        }
    }

    pid_t owner_;
    std::string folder_;
    std::string runtime_;
    std::vector<std::string> environment_;
    int watched_ = -1;
};

SessionHome& Home() {
    static SessionHome home;
    return home;
}

}  // namespace

const std::vector<std::string>& SessionHomeEnvironment() { return Home().environment(); }

const std::string& SessionRuntimeFolder() { return Home().runtime(); }

}  // namespace xtest
