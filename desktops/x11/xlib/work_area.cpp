/*
 * Works out the usable part of a monitor in two stages: the announced work area is clipped to the
 * monitor, then the edges claimed by docks are cut from what is left. Strut properties are read
 * from top-level windows and their direct children and turned into bands in root coordinates,
 * which the last stage compares with the area. Each stage falls back to the rectangle it was given
 * when its result would be empty.
 */
#include "work_area.h"

#include <X11/Xatom.h>

#include <algorithm>
#include <array>
#include <optional>

#include "window_manager.h"
#include "window_tree.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// Rectangles that do not overlap give a zero or negative width or height, which empty() reports.
Rect Intersection(const Rect& a, const Rect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.right(), b.right()), bottom = std::min(a.bottom(), b.bottom());
    return {left, top, right - left, bottom - top};
}

// Span from `start` to `end`, both inclusive, as EWMH gives them.
int Span(unsigned long start, unsigned long end) {
    // Inclusive ends need the extra one: 0 to 1079 spans 1080. A reversed pair gives 0, where the
    // unsigned subtraction would wrap.
    return end >= start ? static_cast<int>(end - start) + 1 : 0;
}

// The partial strut's twelve items (left, right, top, bottom, then each edge's start and end),
// or the plain strut's four, which claim their edges whole.
std::vector<Strut> StrutsOfWindow(Display* display, Window window, Atom partial, Atom plain) {
    const int width = DisplayWidth(display, DefaultScreen(display));
    const int height = DisplayHeight(display, DefaultScreen(display));
    std::array<unsigned long, 12> v{};
    if (auto p = ReadProperty(display, window, partial, XA_CARDINAL, 12);
        p && p->format == 32 && p->items.size() == 12) {
        std::copy(p->items.begin(), p->items.end(), v.begin());
    } else if (auto q = ReadProperty(display, window, plain, XA_CARDINAL, 4);
               q && q->format == 32 && q->items.size() == 4) {
        std::copy(q->items.begin(), q->items.end(), v.begin());
        // Starts sit at the even places from 4, ends at the odd ones. Left and right run down the
        // screen's height, top and bottom across its width; the ends are inclusive, hence the
        // minus one.
        v[4] = v[6] = v[8] = v[10] = 0;
        v[5] = v[7] = static_cast<unsigned long>(height - 1);
        v[9] = v[11] = static_cast<unsigned long>(width - 1);
    } else {
        return {};
    }
    // Capped at 65536 before the cast, so that a huge value from another client cannot turn
    // negative as an int.
    const auto size = [](unsigned long n) { return static_cast<int>(std::min(n, 1UL << 16)); };
    std::vector<Strut> struts;
    if (v[0] > 0) struts.push_back({Strut::Edge::Left, {0, size(v[4]), size(v[0]), Span(v[4], v[5])}});
    if (v[1] > 0)
        struts.push_back({Strut::Edge::Right,
                          {width - size(v[1]), size(v[6]), size(v[1]), Span(v[6], v[7])}});
    if (v[2] > 0) struts.push_back({Strut::Edge::Top, {size(v[8]), 0, Span(v[8], v[9]), size(v[2])}});
    if (v[3] > 0)
        struts.push_back({Strut::Edge::Bottom,
                          {size(v[10]), height - size(v[3]), Span(v[10], v[11]), size(v[3])}});
    return struts;
}

bool Viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) &&
           attributes.map_state == IsViewable;
}

// The work area the window manager announces for the desktop shown now, if it announces one.
std::optional<Rect> AnnouncedWorkArea(Display* display) {
    const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
    if (!WindowManagerSupports(display, workArea)) return std::nullopt;
    const Window root = DefaultRootWindow(display);
    const unsigned long desktop =
        ReadSingle(display, root, XInternAtom(display, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL)
            .value_or(0);
    std::optional<Property> areas = ReadProperty(display, root, workArea, XA_CARDINAL);
    // Four items a desktop: desktop 1 needs at least eight and reads items 4 to 7.
    if (!areas || areas->format != 32 || areas->items.size() < 4 * (desktop + 1)) return std::nullopt;
    const auto at = [&](unsigned long i) { return static_cast<int>(areas->items[4 * desktop + i]); };
    return Rect{at(0), at(1), at(2), at(3)};
}

}  // namespace

std::vector<Strut> StrutsOf(Display* display) {
    const Atom partial = XInternAtom(display, "_NET_WM_STRUT_PARTIAL", False);
    const Atom plain = XInternAtom(display, "_NET_WM_STRUT", False);
    ErrorTrap trap(display);  // windows come and go while they are looked at
    std::vector<Strut> struts;
    const auto look = [&](Window window) {
        std::vector<Strut> own = StrutsOfWindow(display, window, partial, plain);
        // Viewability is asked only of windows that claim an edge, which spares the other windows
        // a request. An unmapped dock keeps nothing clear.
        if (!own.empty() && Viewable(display, window))
            struts.insert(struts.end(), own.begin(), own.end());
    };
    // A dock is a top-level window, or the client of a frame that a window manager made for it.
    for (Window top : ChildrenOf(display, DefaultRootWindow(display))) {
        look(top);
        for (Window client : ChildrenOf(display, top)) look(client);
    }
    return struts;
}

Rect LessStruts(const Rect& monitor, const std::vector<Strut>& struts) {
    int left = monitor.x, top = monitor.y, right = monitor.right(), bottom = monitor.bottom();
    for (const Strut& strut : struts) {
        // Struts are measured from the edges of the whole screen, so a band may lie wholly on
        // another monitor and must not cut this one.
        if (!strut.band.intersects(monitor)) continue;
        switch (strut.edge) {
        // Edges are absolute, so claims on one side do not add up: top bands 30 and 50 high leave
        // the top at 50, not 80.
        case Strut::Edge::Left: left = std::max(left, strut.band.right()); break;
        case Strut::Edge::Right: right = std::min(right, strut.band.x); break;
        case Strut::Edge::Top: top = std::max(top, strut.band.bottom()); break;
        case Strut::Edge::Bottom: bottom = std::min(bottom, strut.band.y); break;
        }
    }
    const Rect area{left, top, right - left, bottom - top};
    return area.empty() ? monitor : area;
}

Rect WorkAreaOf(Display* display, const Rect& monitor) {
    Rect area = monitor;
    if (std::optional<Rect> announced = AnnouncedWorkArea(display)) {
        const Rect within = Intersection(monitor, *announced);
        // The announced area is one rectangle for the whole desktop and may miss this monitor; the
        // monitor then stays whole for the next step.
        if (!within.empty()) area = within;
    }
    // A panel already left out of the announced area is not subtracted twice: with the area
    // starting at y 30, a top band from 0 to 30 no longer intersects it.
    return LessStruts(area, StrutsOf(display));
}

}  // namespace x11
