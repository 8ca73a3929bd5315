// A client that learns of each change of the cursor shown, as the server tells it
// (XFixes DisplayCursorNotify), without asking: it makes no round trip while a change is timed.
// Its window uses the arrow loaded by name, as applications load it, and holds the pointer. What
// a notification stands for is checked afterwards: the image shown is read with its serial, and
// matched to the notification that brought that serial.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <X11/Xlib.h>

#include "probe.h"
#include "xserver.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class CursorProbe {
public:
    explicit CursorProbe(const std::string& display);

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }
    int fd() const { return ConnectionNumber(dpy_.get()); }
    // Events read already, off the socket, that poll() would not tell of.
    bool pending() const { return XPending(dpy_.get()) > 0; }

    // The pointer over our window (or over the bare root), then every notification so far
    // forgotten. Not during a timed span: it makes round trips.
    void pointAtWindow();
    void pointAtRoot();
    // Reads the notifications the server has sent; `now` is when they were there to read.
    void handle(Clock::time_point now);
    bool notified() const { return !notes_.empty(); }
    std::optional<Clock::time_point> firstNotified() const;
    std::optional<Clock::time_point> lastNotified() const;

    // The cursor shown now, its serial with it; nothing when it cannot be read. A round trip.
    struct Shown {
        xtest::CursorImage image;
        unsigned long serial = 0;
    };
    std::optional<Shown> read();
    // When the first notification of a change to the cursor of that serial came; nothing when none
    // did since the pointer was placed.
    std::optional<Clock::time_point> notifiedOf(unsigned long serial) const;

private:
    void place(Window over, int x, int y);

    struct Note {
        unsigned long serial;
        Clock::time_point at;
    };
    xtest::DisplayPtr dpy_;
    Window window_ = None;
    int eventBase_ = 0;
    int rootX_ = -1, rootY_ = -1;  // a place over the bare root, if one was found
    std::vector<Note> notes_;
    std::string error_;
};

}  // namespace bench
