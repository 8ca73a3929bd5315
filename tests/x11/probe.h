// An unrelated client whose window uses the arrow, loaded by name as applications load it: what
// it reads is what the arrow looks like to every other application.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "cursorart.h"
#include "xserver.h"

namespace xtest {

struct CursorImage {
    int width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> argb;  // row-major, top row first
    std::string name;                 // the cursor's name in the server, if any
    bool operator==(const CursorImage&) const = default;
};

// The image as text art when each pixel is opaque black '#', opaque white 'O' or fully
// transparent '.'; nothing otherwise.
std::optional<cursorart::Art> ToArt(const CursorImage& image);
// Size, hot spot, name, and the art or a checksum, for failure messages.
// A hollow square of 12 pixels, hot spot in its middle: an arrow no theme has, for tests that
// put an arrow in place and look for it.
cursorart::Art RingArt();
// The image shows the ring exactly, as X shows it; nothing shows nothing.
bool ShowsRing(const std::optional<CursorImage>& image);

std::string Describe(const CursorImage& image);
std::string Describe(const std::optional<CursorImage>& image);  // "no image" for nothing
// So that gtest prints an image as Describe does rather than as bytes.
void PrintTo(const CursorImage& image, std::ostream* os);

// What XcursorLibraryLoadImage gives for `name` in `theme` at `size`, named `name` as a client
// that loads it by that name has it named in the server; nothing when the theme lacks it.
std::optional<CursorImage> ThemeImage(const std::string& name, const std::string& theme, int size);

// A client of its own that moves the pointer where it is told and reads the cursor shown there,
// as a person looking at the screen sees it: over any client's window, or over the bare root.
class Viewer {
public:
    explicit Viewer(const std::string& display);
    Viewer(const Viewer&) = delete;
    Viewer& operator=(const Viewer&) = delete;

    bool ok() const { return dpy_ != nullptr; }

    // The pointer at (x, y) of the screen, what the server shows; nothing when that cannot be
    // read, or when the pointer is not inside `window` (with its descendants). Window 0 is the
    // root: the pointer must then be over no window at all.
    std::optional<CursorImage> readAt(int x, int y, unsigned long window);
    // Reads until `wanted` holds or `timeout` passes; returns what the last read gave.
    std::optional<CursorImage> readAtUntil(int x, int y, unsigned long window,
                                           const std::function<bool(const CursorImage&)>& wanted,
                                           std::chrono::milliseconds timeout);

private:
    DisplayPtr dpy_;
};

// The benchmark's probe too: told of each change of the cursor shown, as the server tells it
// (XFixes DisplayCursorNotify), without asking, it makes no round trip while a change is timed.
// What a notification stands for is checked afterwards: the image shown is read with its serial,
// and matched to the notification that brought that serial.
class Probe {
public:
    using Clock = std::chrono::steady_clock;

    // cursorName: the name it loads with XcursorLibraryLoadCursor ("left_ptr", "default", ...);
    // fontCursor true: XCreateFontCursor(XC_left_ptr) instead (libXcursor names it too).
    // Its 120x120 window, named "xtest probe", is mapped at (x, y) and waited for.
    Probe(const std::string& display, std::string cursorName = "left_ptr", bool fontCursor = false,
          int x = 700, int y = 500);
    ~Probe();
    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    bool ok() const { return ok_; }
    const std::string& error() const { return error_; }
    unsigned long window() const { return window_; }

    // Moves the pointer over its window, then reads XFixesGetCursorImage; nothing when that fails.
    std::optional<CursorImage> read();
    // Reads until `wanted` holds or `timeout` passes, or until `worthWaiting` (when given) turns
    // false, as when the client that was to change it has ended; returns what the last read gave.
    std::optional<CursorImage> readUntil(const std::function<bool(const CursorImage&)>& wanted,
                                         std::chrono::milliseconds timeout,
                                         const std::function<bool()>& worthWaiting = {});

    // ---- Told of changes ----

    // From now on the server tells it of each change of the cursor shown; the pointer goes over
    // its window. False, with error() saying why, when it cannot be.
    bool watchChanges();
    int fd() const;
    // Events read already, off the socket, that poll() would not tell of.
    bool pending() const;
    // The pointer over its window (or over the bare root, where no window is), then every
    // notification so far forgotten. Not during a timed span: it makes round trips.
    void pointAtWindow();
    void pointAtRoot();
    // Reads the notifications the server has sent; `now` is when they were there to read.
    void handle(Clock::time_point now);
    bool notified() const { return !notes_.empty(); }
    std::optional<Clock::time_point> firstNotified() const;
    std::optional<Clock::time_point> lastNotified() const;
    // The cursor shown now, wherever the pointer is, its serial with it; nothing when it cannot
    // be read. A round trip.
    struct Shown {
        CursorImage image;
        unsigned long serial = 0;
    };
    std::optional<Shown> shown();
    // When the first notification of a change to the cursor of that serial came; nothing when none
    // did since the pointer was placed.
    std::optional<Clock::time_point> notifiedOf(unsigned long serial) const;

private:
    void place(unsigned long over, int x, int y);

    struct Note {
        unsigned long serial;
        Clock::time_point at;
    };
    DisplayPtr dpy_;
    unsigned long window_ = 0;
    int size_ = 120;
    bool ok_ = false;
    std::string error_;
    int eventBase_ = 0;
    int rootX_ = -1, rootY_ = -1;  // a place over the bare root, once one was found
    std::vector<Note> notes_;
};

}  // namespace xtest
