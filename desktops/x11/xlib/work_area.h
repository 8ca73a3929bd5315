// The part of a monitor that windows may use: the monitor less the panels and docks along its
// edges, as EWMH tells of them.
#pragma once

#include <X11/Xlib.h>

#include <vector>

namespace x11 {

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool empty() const { return width <= 0 || height <= 0; }
    bool intersects(const Rect& other) const {
        return x < other.right() && other.x < right() && y < other.bottom() && other.y < bottom();
    }
    bool contains(const Rect& other) const {
        return other.x >= x && other.y >= y && other.right() <= right() && other.bottom() <= bottom();
    }
    bool operator==(const Rect&) const = default;
};

// Where a panel or dock keeps windows away: the band along one edge of the screen that it
// claims, in root coordinates.
struct Strut {
    enum class Edge { Left, Right, Top, Bottom } edge;
    Rect band;
    bool operator==(const Strut&) const = default;
};

// The struts of the docks on the screen now: top-level windows, and the windows that window
// managers frame, that are viewable and claim an edge.
std::vector<Strut> StrutsOf(Display* display);

// `monitor` (a rectangle of the root) less what panels and docks keep for themselves: the work
// area the window manager announces (_NET_WORKAREA of the current desktop), where it announces
// one, and the edges that docks claim (_NET_WM_STRUT_PARTIAL, _NET_WM_STRUT), which a window
// manager that announces none (i3) keeps clear all the same. Never empty: a monitor taken whole
// by its panels is given back whole.
Rect WorkAreaOf(Display* display, const Rect& monitor);

// `monitor` less the edges of `struts` that reach into it. The pure part of WorkAreaOf.
Rect LessStruts(const Rect& monitor, const std::vector<Strut>& struts);

}  // namespace x11
