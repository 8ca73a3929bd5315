// An XDND source made ready before it is timed: connected, its atoms interned, its window made,
// XdndSelection owned and the target's place found. A drop then costs it no round trip: it only
// sends XdndEnter and XdndPosition, answers XdndStatus with XdndDrop (at once, or after a hover),
// hands the data over when asked and waits for XdndFinished. Driven by the caller's poll loop.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "xserver.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class DragSource {
public:
    DragSource(const std::string& display, Window target);

    bool ok() const { return error_.empty(); }
    // Why it could not be made, or why the last drop failed.
    const std::string& error() const { return error_; }
    int fd() const { return ConnectionNumber(dpy_.get()); }
    // Events read already, off the socket: a write of ours may read what the server sent
    // meanwhile, and poll() would not tell of it.
    bool pending() const { return XPending(dpy_.get()) > 0; }

    // Starts a drop of `uriList` (text/uri-list, CRLF after each URI): XdndEnter, then
    // XdndPosition at the target's middle. XdndDrop follows `hover` after the target accepts.
    // Returns the time taken just before XdndEnter was written.
    Clock::time_point begin(std::string uriList, std::chrono::milliseconds hover);
    // Reads and answers what the server has for us; `now` is when it was there to read.
    void handle(Clock::time_point now);
    // Sends XdndDrop when its time has come.
    void dropIfDue(Clock::time_point now);

    // When XdndDrop is due; nothing before the target has accepted, or once it is sent.
    std::optional<Clock::time_point> dropDue() const;
    // The time taken just before XdndDrop was written.
    std::optional<Clock::time_point> dropSent() const { return dropSent_; }
    bool finished() const { return finished_; }
    bool failed() const { return failed_; }
    // How often the target asked for the data during this drop, and before XdndDrop.
    int dataRequests() const { return dataRequests_; }
    int dataRequestsBeforeDrop() const { return dataRequestsBeforeDrop_; }

private:
    void send(Atom type, long l1, long l2 = 0, long l3 = 0, long l4 = 0);
    void serve(const XSelectionRequestEvent& request);
    void fail(std::string why);

    xtest::DisplayPtr dpy_;
    Window target_ = None, window_ = None;
    Atom aware_ = None, enter_ = None, position_ = None, status_ = None, drop_ = None,
         finishedAtom_ = None, leave_ = None, selection_ = None, copy_ = None, uriList_ = None,
         targets_ = None, stamp_ = None;
    long version_ = 5;
    long where_ = 0;  // the target's middle in root coordinates, as XdndPosition packs it
    Time time_ = CurrentTime;
    std::string list_;
    std::chrono::milliseconds hover_{0};
    std::optional<Clock::time_point> accepted_, dropSent_;
    bool finished_ = false, failed_ = false;
    int dataRequests_ = 0, dataRequestsBeforeDrop_ = 0;
    std::string error_;
};

}  // namespace bench
