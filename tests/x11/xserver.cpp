#include "xserver.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "guardian_processes.h"

namespace xtest {

namespace {

constexpr auto kStartBound = std::chrono::seconds(10);
constexpr auto kStopBound = std::chrono::seconds(15);
constexpr auto kGuardiansBound = std::chrono::seconds(15);
// The last display whose TCP port (6000 + N) there is, as Xvfb counts them.
constexpr int kLastDisplay = 65535 - 6000;

// Where an X server on this machine listens for display `number`, besides its abstract socket.
std::string SocketPath(const std::string& number) { return "/tmp/.X11-unix/X" + number; }

// Which file is there: its device and inode.
std::optional<std::pair<dev_t, ino_t>> SocketFileOf(const std::string& number) {
    struct stat file {};
    if (::stat(SocketPath(number).c_str(), &file) != 0) return std::nullopt;
    return std::pair{file.st_dev, file.st_ino};
}

// Never negative, since poll takes a negative timeout as a wait without end. With 0, poll still
// looks once without waiting.
int RemainingMs(std::chrono::steady_clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// Xvfb writes its display number and a newline to the -displayfd descriptor once it listens.
// Empty on end of file or when the deadline passes; `ended` tells which.
std::string ReadDisplayNumber(int fd, std::chrono::steady_clock::time_point deadline, bool& ended) {
    std::string text;
    ended = false;
    // A read may bring only part of the number, such as "1" and then "07\n", so the pieces are
    // gathered until the newline shows that it is whole.
    while (text.find('\n') == std::string::npos) {
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return {};
        char buffer[32];
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        // End of file means that no process holds the write end any longer, so no number can come.
        if (n <= 0) {
            ended = true;
            return {};
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    text.erase(text.find('\n'));
    return text;
}

bool AllDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Once started, each server is started from a place of its own in the range.
std::atomic<unsigned> g_serversStarted{0};

}  // namespace

std::optional<DisplayRange> ParseTestDisplays(const char* text, std::string& error) {
    error.clear();
    if (text == nullptr || *text == '\0') return std::nullopt;
    const std::string value = text;
    const std::size_t dash = value.find('-');
    const std::string first = value.substr(0, dash);
    const std::string last = dash == std::string::npos ? first : value.substr(dash + 1);
    if (AllDigits(first) && AllDigits(last) && first.size() < 6 && last.size() < 6) {
        const DisplayRange range{std::stoi(first), std::stoi(last)};
        if (range.first <= range.last && range.last <= kLastDisplay) return range;
    }
    error = "MOXEL_TEST_DISPLAYS is \"" + value + "\", not FIRST-LAST or N, of displays 0 to " +
            std::to_string(kLastDisplay);
    return std::nullopt;
}

bool DisplayInUse(int number) {
    return SocketFileOf(std::to_string(number)) || OpenDisplay(":" + std::to_string(number));
}

XServer::XServer(const std::vector<std::string>& more) {
    const auto deadline = std::chrono::steady_clock::now() + kStartBound;
    const char* displays = std::getenv("MOXEL_TEST_DISPLAYS");
    const std::optional<DisplayRange> range = ParseTestDisplays(displays, error_);
    if (!error_.empty()) return;
    if (!range) {
        start(std::nullopt, more, deadline);
        return;
    }
    // From a place of its own in the range, so that the tests run at once seldom try the same
    // number; on to the next where another server has the one tried.
    const unsigned count = static_cast<unsigned>(range->last - range->first + 1);
    const unsigned from = (static_cast<unsigned>(::getpid()) * 7919u + g_serversStarted++) % count;
    for (unsigned i = 0; i < count; ++i) {
        const int number = range->first + static_cast<int>((from + i) % count);
        if (start(number, more, deadline) || !inUse_) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
    }
    error_ = std::string("no display of MOXEL_TEST_DISPLAYS=") + displays +
             " was free within 10 s: another server had each one tried";
}

bool XServer::start(std::optional<int> number, const std::vector<std::string>& more,
                    std::chrono::steady_clock::time_point deadline) {
    inUse_ = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error_ = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    Fd readEnd{fds[0]};
    {
        Fd writeEnd{fds[1]};
        std::vector<std::string> argv{"Xvfb"};
        if (number) argv.push_back(":" + std::to_string(*number));
        const std::vector<std::string> usual{"-displayfd", std::to_string(writeEnd.fd), "-nolisten",
                                             "tcp", "-noreset", "-screen", "0", "1024x768x24"};
        argv.insert(argv.end(), usual.begin(), usual.end());
        argv.insert(argv.end(), more.begin(), more.end());
        // Should the test die, it still ends as asked to, removing its socket.
        xvfb_ = std::make_unique<Process>(std::move(argv), std::vector<std::string>{},
            ProcessOptions{.output = Output::Combined, .inherit = {writeEnd.fd},
                           .deathSignal = SIGTERM});
    }  // Our copy of the write end is closed, so the pipe ends when Xvfb does.
    if (!xvfb_->started()) {
        error_ = xvfb_->error();
        return false;
    }
    bool ended = false;
    std::string named = ReadDisplayNumber(readEnd.fd, deadline, ended);
    if (named.empty()) {
        if (ended) {
            auto status = xvfb_->wait(std::chrono::seconds(1));
            error_ = "Xvfb" + (number ? " :" + std::to_string(*number) : std::string()) +
                     " ended before it had a display" +
                     (status ? " (status " + std::to_string(*status) + ")" : std::string()) +
                     "; it said:\n" + xvfb_->output();
            // Another server there already: the next number may be free.
            inUse_ = number && DisplayInUse(*number);
        } else {
            error_ = "Xvfb named no display within 10 s";
        }
        xvfb_.reset();
        return false;
    }
    if (!AllDigits(named) || (number && named != std::to_string(*number))) {
        error_ = "Xvfb named a display that is not the one asked for: " + named;
        return false;
    }
    display_ = ":" + named;
    number_ = named;
    // The number is written once it listens; a connection proves it.
    while (!OpenDisplay(display_)) {
        if (!xvfb_->running()) {
            error_ = "Xvfb on " + display_ + " ended before it accepted a connection; it said:\n" +
                     xvfb_->output();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            error_ = "Xvfb on " + display_ + " accepted no connection within 10 s";
            return false;
        }
        ::usleep(10'000);
    }
    socket_ = SocketFileOf(named);
    ok_ = true;
    error_.clear();
    return true;
}

XServer::~XServer() { stop(); }

std::string XServer::state() {
    if (!xvfb_) return "the server " + display_ + " was stopped";
    if (xvfb_->running()) return "the server " + display_ + " runs";
    return "the server " + display_ + " has ended with " +
           std::to_string(xvfb_->wait(std::chrono::milliseconds(0)).value_or(-1)) +
           "; it said:\n" + xvfb_->output();
}

// A moxel's guardian restoring here must be done first, or it would find the next server to take
// this display's number. Asked to end, the server removes its socket; one that has to be killed
// cannot, and its socket is removed here, unless another server has made its own there since.
void XServer::stop() {
    if (!display_.empty() && xvfb_ && xvfb_->running()) {
        const std::vector<pid_t> killed = AwaitGuardiansOf(display_, kGuardiansBound);
        if (!killed.empty())
            std::fprintf(stderr, "xtest: %zu guardians of %s still at work after %lld s, killed\n",
                         killed.size(), display_.c_str(),
                         static_cast<long long>(kGuardiansBound.count()));
    }
    bool ended = false;
    if (xvfb_ && xvfb_->signal(SIGTERM)) ended = xvfb_->wait(kStopBound).has_value();
    if (xvfb_ && !ended && xvfb_->started()) {
        xvfb_.reset();  // killed and reaped
        if (socket_ && SocketFileOf(number_) == socket_) ::unlink(SocketPath(number_).c_str());
    }
    xvfb_.reset();
    if (ok_) error_ = "stopped";
    ok_ = false;
}

// unique_ptr calls its deleter only for a non-null pointer, so a failed open does not get here.
void DisplayCloser::operator()(Display* dpy) const { XCloseDisplay(dpy); }

DisplayPtr OpenDisplay(const std::string& name) { return DisplayPtr(XOpenDisplay(name.c_str())); }

bool NextEvent(Display* dpy, XEvent& event, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Asked before poll, because Xlib may already have read events into its queue, where poll
        // on the socket cannot see them. It also sends the requests still buffered. An event
        // already there is returned even when the deadline has passed.
        if (XPending(dpy) > 0) {
            XNextEvent(dpy, &event);
            return true;
        }
        const int left = RemainingMs(deadline);
        if (left == 0) return false;
        pollfd p{ConnectionNumber(dpy), POLLIN, 0};
        // Readable does not mean that an event came: it may be a reply, an error or part of an
        // event, so the loop goes back to XPending.
        if (::poll(&p, 1, left) < 0 && errno != EINTR) return false;
    }
}

}  // namespace xtest
