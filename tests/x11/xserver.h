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
class XServer {
public:
    // Xvfb -displayfd FD -nolisten tcp -noreset -screen 0 1024x768x24, then `more` (such as
    // "-extension", "XFIXES", which leaves that extension out), which picks a free display
    // itself; waits until it accepts connections (about 10 s at most). On failure ok() is false
    // and error() says why.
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
    std::unique_ptr<Process> xvfb_;
    bool ok_ = false;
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
