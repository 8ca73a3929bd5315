/*
 * Lists the monitors through FLTK, picks the one a window belongs to and hands it to WorkAreaOf
 * for its usable area. Nothing is cached, so each query sees the current layout. The watch hears
 * of changes by two ways, FLTK's own screen event and raw X events on the root window. Both only
 * schedule a timeout, and the callback runs from that.
 */
#include "screen_area.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>

namespace x11 {

namespace {

// The watches living now, told of FLTK's screen news, which reaches only global handlers.
std::vector<WorkAreaWatch*>& Watches() {
    static std::vector<WorkAreaWatch*> watches;
    return watches;
}

// The right and bottom edges are left out, so side by side monitors never both hold a point: with
// 0 to 1920 and 1920 to 3840, x = 1920 is on the second alone.
bool Holds(const Rect& area, int x, int y) {
    return x >= area.x && x < area.right() && y >= area.y && y < area.bottom();
}

}  // namespace

std::vector<Rect> Monitors() {
    std::vector<Rect> monitors;
    for (int i = 0; i < Fl::screen_count(); ++i) {
        Rect r;
        Fl::screen_xywh(r.x, r.y, r.width, r.height, i);
        if (!r.empty()) monitors.push_back(r);
    }
    // Never returns an empty list: callers take front() without checking.
    if (monitors.empty())
        monitors.push_back({0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)});
    return monitors;
}

Rect PrimaryWorkArea() { return WorkAreaOf(fl_display, Monitors().front()); }

Rect WorkAreaAround(const Rect& window) {
    const std::vector<Rect> monitors = Monitors();
    const int midX = window.x + window.width / 2, midY = window.y + window.height / 2;
    auto it = std::find_if(monitors.begin(), monitors.end(),
                           [&](const Rect& m) { return Holds(m, midX, midY); });
    return WorkAreaOf(fl_display, it != monitors.end() ? *it : monitors.front());
}

bool OnOneMonitor(const Rect& window) {
    const std::vector<Rect> monitors = Monitors();
    return std::any_of(monitors.begin(), monitors.end(),
                       [&](const Rect& m) { return m.contains(window); });
}

WorkAreaWatch::WorkAreaWatch(std::function<void()> changed) : changed_(std::move(changed)) {
    // FLTK's global handlers carry no user data, so one handler serves every watch through the
    // list: the first adds it, the last removes it.
    if (Watches().empty()) Fl::add_handler(OnScreens);
    Watches().push_back(this);
    Fl::add_system_handler(OnEvent, this);
    // Windows mapped and unmapped on the root, besides what FLTK asks of it already: docks come
    // and go that way.
    const Window root = RootWindow(fl_display, fl_screen);
    XWindowAttributes attributes{};
    // XSelectInput replaces this client's whole mask on the window, so the present one is kept in
    // it; without that FLTK would lose its root events.
    if (XGetWindowAttributes(fl_display, root, &attributes))
        XSelectInput(fl_display, root, attributes.your_event_mask | SubstructureNotifyMask);
}

WorkAreaWatch::~WorkAreaWatch() {
    Fl::remove_timeout(Tell, this);
    Fl::remove_system_handler(OnEvent);
    std::erase(Watches(), this);
    if (Watches().empty()) Fl::remove_handler(OnScreens);
}

int WorkAreaWatch::OnScreens(int event) {
    if (event == FL_SCREEN_CONFIGURATION_CHANGED)
        for (WorkAreaWatch* watch : Watches()) watch->soon();
    return 0;
}

int WorkAreaWatch::OnEvent(void* raw, void* data) {
    const XEvent& event = *static_cast<const XEvent*>(raw);
    auto* watch = static_cast<WorkAreaWatch*>(data);
    const Window root = RootWindow(fl_display, fl_screen);
    // For map, unmap and destroy news of a child, this field is the window the event was selected
    // on, so the root's children pass here too.
    if (event.xany.window != root) return 0;
    static const Atom news[] = {XInternAtom(fl_display, "_NET_WORKAREA", False),
                                XInternAtom(fl_display, "_NET_CURRENT_DESKTOP", False),
                                XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False)};
    switch (event.type) {
    case PropertyNotify:
        if (std::find(std::begin(news), std::end(news), event.xproperty.atom) != std::end(news))
            watch->soon();
        break;
    // Menus, tooltips and drag icons are override-redirect: no dock is.
    case MapNotify:
        if (!event.xmap.override_redirect) watch->soon();
        break;
    // These events don't carry the override-redirect flag, so a closing menu counts as well.
    case UnmapNotify:
    case DestroyNotify: watch->soon(); break;
    default: break;
    }
    return 0;  // FLTK's too
}

void WorkAreaWatch::soon() {
    // A timeout already pending covers further news, which makes one call of a burst.
    if (!Fl::has_timeout(Tell, this)) Fl::add_timeout(0.0, Tell, this);
}

void WorkAreaWatch::Tell(void* data) {
    auto* watch = static_cast<WorkAreaWatch*>(data);
    if (watch->changed_) watch->changed_();
}

}  // namespace x11
