// A private X server for one test, and what a test's own client of it needs: a connection that
// closes itself and bounded waits for events. X errors are caught with the desktop's own trap
// (xerror_trap.h).
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "process.h"

// Xlib's own types, declared as Xlib declares them, so that this header does not bring in Xlib's
// macros (None, Bool, Status...) that clash with other headers of a test.
struct _XDisplay;
typedef struct _XDisplay Display;
union _XEvent;
typedef union _XEvent XEvent;

namespace xtest {

// A private Xvfb, ended at destruction, with nothing of it left behind.
// The displays the tests' servers may take, FIRST to LAST, so that the suite can share a machine
// with X servers of others: the environment's MOXEL_TEST_DISPLAYS, "FIRST-LAST" or "N".
struct DisplayRange {
    int first = 0, last = -1;
    bool operator==(const DisplayRange&) const = default;
};
// The range `text` gives; nothing for no text or an empty one (any free display, as Xvfb picks
// it), and nothing, with `error` saying why, for text that is no range of displays.
std::optional<DisplayRange> ParseTestDisplays(const char* text, std::string& error);
// Another server has display `number`: one answers there, or its socket is there.
bool DisplayInUse(int number);

class XServer {
public:
    // Xvfb -displayfd FD -nolisten tcp -noreset -screen 0 1024x768x24, then `more` (such as
    // "-extension", "XFIXES", which leaves that extension out), which picks a free display
    // itself, or, with MOXEL_TEST_DISPLAYS=FIRST-LAST (or N), takes one of those that another
    // server has not; waits until it accepts connections (about 10 s at most). On failure ok()
    // is false and error() says why.
    explicit XServer(const std::vector<std::string>& more = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }  // ":N"
    pid_t pid() const { return xvfb_ ? xvfb_->pid() : -1; }  // -1 once stopped
    // For failure messages: whether it still runs, and what it wrote when it does not.
    std::string state();
    // Ends it now, as the destructor does, and reaps it; ok() is false after. Guardians of moxels
    // that have ended, still restoring on it, are waited for first (and killed after a bound);
    // then it is asked to end (SIGTERM), and killed after a bound, its socket removed then. A
    // test that dies without destroying it ends it with SIGTERM too.
    void stop();

private:
    // One Xvfb, at `number` or where it picks; true once it accepts connections. False with
    // error_ saying why, and inUse_ when another server had the number.
    bool start(std::optional<int> number, const std::vector<std::string>& more,
               std::chrono::steady_clock::time_point deadline);

    std::unique_ptr<Process> xvfb_;
    bool ok_ = false;
    bool inUse_ = false;
    std::string error_;
    std::string display_;
    std::string number_;
    std::optional<std::pair<dev_t, ino_t>> socket_;  // its socket's file, once it listens
};

struct DisplayCloser {
    void operator()(Display* dpy) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Null when the display cannot be opened.
DisplayPtr OpenDisplay(const std::string& name);

// The next event, waiting for one until `deadline`; false when none came in time.
bool NextEvent(Display* dpy, XEvent& event, std::chrono::steady_clock::time_point deadline);

}  // namespace xtest
