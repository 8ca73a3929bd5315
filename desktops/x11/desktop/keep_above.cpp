#include "keep_above.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include "first_map.h"
#include "window_manager.h"
#include "work_area.h"

namespace x11 {

namespace {

// Raised no more often than this: another program that keeps itself above in the same way would
// otherwise take turns with it as fast as the server allows.
constexpr auto kRaiseInterval = std::chrono::milliseconds(100);

Rect RectOf(const Fl_Window& w) { return {w.x(), w.y(), w.w(), w.h()}; }

}  // namespace

KeepAbove::KeepAbove(Fl_Window& window) : window_(window) { Fl::add_system_handler(OnEvent, this); }

KeepAbove::~KeepAbove() {
    Fl::remove_system_handler(OnEvent);
    Fl::remove_timeout(RaiseLater, this);
}

void KeepAbove::watch() {
    const Window xid = fl_xid(&window_);
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(fl_display, xid, &attributes))
        XSelectInput(fl_display, xid, attributes.your_event_mask | VisibilityChangeMask);
}

void KeepAbove::want(bool above) {
    wanted_ = above;
    if (above && window_.shown() && oursToDo()) raise();
}

void KeepAbove::ownWindowClosed() { raiseIfCovered(); }

int KeepAbove::OnEvent(void* raw, void* self) {
    auto* keep = static_cast<KeepAbove*>(self);
    const XEvent& event = *static_cast<const XEvent*>(raw);
    if (event.type != VisibilityNotify || !keep->window_.shown() ||
        event.xvisibility.window != fl_xid(&keep->window_))
        return 0;
    keep->covered_ = event.xvisibility.state != VisibilityUnobscured;
    keep->raiseIfCovered();
    return 0;  // FLTK's too
}

// Where a window manager keeps windows above, it is left to do so: raising the window here would
// only fight it.
bool KeepAbove::oursToDo() const {
    return !WindowManagerSupports(fl_display, WindowAtomsOf(fl_display).above);
}

void KeepAbove::RaiseLater(void* self) { static_cast<KeepAbove*>(self)->raiseIfCovered(); }

void KeepAbove::raiseIfCovered() {
    if (!wanted_ || !covered_ || !window_.shown() || Fl::grab() != nullptr || !oursToDo()) return;
    // A menu or dialog of ours over the window stays over it.
    for (Fl_Window* other = Fl::first_window(); other != nullptr; other = Fl::next_window(other))
        if (other != &window_ && other->shown() && other->parent() == nullptr &&
            RectOf(window_).intersects(RectOf(*other)))
            return;
    const auto since = std::chrono::steady_clock::now() - lastRaise_;
    if (since < kRaiseInterval) {
        if (!Fl::has_timeout(RaiseLater, this))
            Fl::add_timeout(std::chrono::duration<double>(kRaiseInterval - since).count(), RaiseLater,
                            this);
        return;
    }
    raise();
}

void KeepAbove::raise() {
    lastRaise_ = std::chrono::steady_clock::now();
    XRaiseWindow(fl_display, fl_xid(&window_));
    XFlush(fl_display);
}

}  // namespace x11
