/*
 * Keeps one X connection with a small window of its own under the pointer and records when the
 * server reports a change of the displayed cursor. The constructor must succeed, as ok() tells,
 * before anything else is used. A measurement then places the pointer, which empties the list of
 * notes, and lets handle() add a serial and a time for each cursor notification. Afterwards read()
 * fetches the image with its serial, and notifiedOf() finds that serial among the notes.
 */
#include "cursor_probe.h"

#include <array>
#include <utility>

#include <X11/Xcursor/Xcursor.h>
#include <X11/extensions/Xfixes.h>

#include "xhandles.h"

namespace bench {

namespace {

// In root coordinates the window covers x 700 to 819 and y 500 to 619, so pointAtWindow() puts the
// pointer at (760, 560).
constexpr int kX = 700, kY = 500, kSize = 120;

}  // namespace

CursorProbe::CursorProbe(const std::string& display) : dpy_(xtest::OpenDisplay(display)) {
    if (!dpy_) {
        error_ = "cannot open display " + display;
        return;
    }
    Display* dpy = dpy_.get();
    int errorBase = 0, major = 0, minor = 0;
    if (!XFixesQueryExtension(dpy, &eventBase_, &errorBase) ||
        !XFixesQueryVersion(dpy, &major, &minor) || major < 2) {
        error_ = "the server lacks XFixes 2";
        return;
    }
    // Never freed: a freed cursor is not found by name, and the window would keep the old one.
    const Cursor cursor = XcursorLibraryLoadCursor(dpy, "left_ptr");
    if (cursor == None) {
        error_ = "the theme has no left_ptr";
        return;
    }
    XSetWindowAttributes attributes{};
    attributes.background_pixel = WhitePixel(dpy, DefaultScreen(dpy));
    attributes.cursor = cursor;
    attributes.event_mask = StructureNotifyMask;
    // Keeps a window manager from redirecting the map, the placement or the later raise of this
    // window.
    attributes.override_redirect = True;
    window_ = XCreateWindow(dpy, DefaultRootWindow(dpy), kX, kY, kSize, kSize, 0, CopyFromParent,
                            InputOutput, CopyFromParent,
                            CWBackPixel | CWCursor | CWEventMask | CWOverrideRedirect, &attributes);
    XStoreName(dpy, window_, "xtest probe");
    XMapRaised(dpy, window_);
    // The window's cursor can show only once the window is mapped, so nothing is placed or
    // selected before MapNotify arrives.
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    XEvent event;
    bool mapped = false;
    while (!mapped && xtest::NextEvent(dpy, event, deadline))
        mapped = event.type == MapNotify && event.xmap.window == window_;
    if (!mapped) {
        error_ = "the probe's window was not mapped within 5 s";
        return;
    }
    XFixesSelectCursorInput(dpy, DefaultRootWindow(dpy), XFixesDisplayCursorNotifyMask);
    // A corner of the screen that no window covers, for xsetroot's cursor on the root.
    const int w = DisplayWidth(dpy, 0), h = DisplayHeight(dpy, 0);
    for (auto [x, y] :
         std::array<std::pair<int, int>, 4>{{{w - 4, 4}, {w - 4, h - 4}, {4, 4}, {w / 2, 4}}}) {
        XWarpPointer(dpy, None, DefaultRootWindow(dpy), 0, 0, 0, 0, x, y);
        Window rootReturn = None, child = None;
        int rx, ry, wx, wy;
        unsigned mask;
        // The server handles requests in order, so this reply already reflects the warp. On a
        // 1024x768 screen the first place tried is (1020, 4). If every place has a child window,
        // rootX_ stays -1 and the constructor still succeeds.
        if (XQueryPointer(dpy, DefaultRootWindow(dpy), &rootReturn, &child, &rx, &ry, &wx, &wy,
                          &mask) &&
            child == None) {
            rootX_ = x, rootY_ = y;
            break;
        }
    }
    pointAtWindow();
}

void CursorProbe::place(Window over, int x, int y) {
    Display* dpy = dpy_.get();
    // A window mapped over ours since would show its own cursor instead.
    if (over == window_) XRaiseWindow(dpy, window_);
    // The order matters: XSync waits until the server has handled the warp, the loop drops the
    // events queued by then, and only after that are the notes cleared. Otherwise a change caused
    // by the warp itself could count as the first one of the next span.
    XWarpPointer(dpy, None, over, 0, 0, 0, 0, x, y);
    XSync(dpy, False);
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
    }
    notes_.clear();
}

void CursorProbe::pointAtWindow() { place(window_, kSize / 2, kSize / 2); }

void CursorProbe::pointAtRoot() {
    // From here on ok() is false; the pointer and the notes stay as they were.
    if (rootX_ < 0) {
        error_ = "no place where the pointer is over the bare root";
        return;
    }
    place(DefaultRootWindow(dpy_.get()), rootX_, rootY_);
}

void CursorProbe::handle(Clock::time_point now) {
    Display* dpy = dpy_.get();
    while (XPending(dpy) > 0) {
        XEvent event;
        XNextEvent(dpy, &event);
        // Extension event numbers are assigned by the server, hence the offset from eventBase_.
        // Notifications drained in one call share the same `now`.
        if (event.type != eventBase_ + XFixesCursorNotify) continue;
        const auto& notify = reinterpret_cast<const XFixesCursorNotifyEvent&>(event);
        if (notify.subtype == XFixesDisplayCursorNotify)
            notes_.push_back({notify.cursor_serial, now});
    }
}

std::optional<Clock::time_point> CursorProbe::firstNotified() const {
    if (notes_.empty()) return std::nullopt;
    return notes_.front().at;
}

std::optional<Clock::time_point> CursorProbe::lastNotified() const {
    if (notes_.empty()) return std::nullopt;
    return notes_.back().at;
}

std::optional<Clock::time_point> CursorProbe::notifiedOf(unsigned long serial) const {
    // Notes are in order of arrival, so with serials 7, 9, 7 a search for 7 gives the time of the
    // first.
    for (const Note& note : notes_)
        if (note.serial == serial) return note.at;
    return std::nullopt;
}

std::optional<CursorProbe::Shown> CursorProbe::read() {
    x11::XFreeHandle<XFixesCursorImage> got(XFixesGetCursorImage(dpy_.get()));
    if (!got) return std::nullopt;
    Shown shown;
    shown.serial = got->cursor_serial;
    xtest::CursorImage& image = shown.image;
    image.width = got->width;
    image.height = got->height;
    image.xhot = got->xhot;
    image.yhot = got->yhot;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // Xlib hands each 32-bit pixel over in an unsigned long.
    for (std::size_t i = 0; i < count; ++i)
        image.argb.push_back(static_cast<std::uint32_t>(got->pixels[i]));
    if (got->name != nullptr) image.name = got->name;
    return shown;
}

}  // namespace bench
