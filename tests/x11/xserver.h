// A private X server for one test, and what a test's own client of it needs: a connection that
// closes itself, X errors caught instead of ending the test, and bounded waits for events.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "process.h"

// Xlib's own types, declared as Xlib declares them, so that this header does not bring in Xlib's
// macros (None, Bool, Status...) that clash with other headers of a test.
struct _XDisplay;
typedef struct _XDisplay Display;
union _XEvent;
typedef union _XEvent XEvent;

namespace xtest {

// A private Xvfb, killed at destruction.
class XServer {
public:
    // Xvfb -displayfd FD -nolisten tcp -noreset -screen 0 1024x768x24, which picks a free display
    // itself; waits until it accepts connections (about 10 s at most). On failure ok() is false
    // and error() says why.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    const std::string& display() const { return display_; }  // ":N"
    pid_t pid() const { return xvfb_ ? xvfb_->pid() : -1; }  // -1 once stopped
    // Ends it now, as the destructor does (SIGTERM, then SIGKILL after a bound), and reaps it;
    // ok() is false after.
    void stop();

private:
    std::unique_ptr<Process> xvfb_;
    bool ok_ = false;
    std::string error_;
    std::string display_;
};

struct DisplayCloser {
    void operator()(Display* dpy) const;
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

// Null when the display cannot be opened.
DisplayPtr OpenDisplay(const std::string& name);

// While it lives, X errors are counted here rather than ending the process through Xlib's
// default handler. The handler is the process's own, so traps nest but do not overlap threads.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* dpy);
    // Syncs, so errors of requests made under the trap are caught by it, then puts the previous
    // handler back.
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs, then tells whether any error arrived since the trap was set or last cleared.
    bool failed();
    int lastErrorCode() const;
    void clear();

private:
    struct Previous;  // the handler it replaced
    Display* dpy_;
    std::unique_ptr<Previous> previous_;
    int seenBefore_ = 0;
};

// The next event, waiting for one until `deadline`; false when none came in time.
bool NextEvent(Display* dpy, XEvent& event, std::chrono::steady_clock::time_point deadline);

}  // namespace xtest
