// The monitors as FLTK knows them, and the work area of each; told when they may have changed.
#pragma once

#include <functional>
#include <vector>

#include "work_area.h"

namespace x11 {

// The monitors, the primary first (as the server lists them); the whole screen when it has no
// monitors to list.
std::vector<Rect> Monitors();

// The work area of the primary monitor.
Rect PrimaryWorkArea();

// The work area of the monitor that holds the middle of `window`; the primary's when none does.
Rect WorkAreaAround(const Rect& window);

// Whether `window` lies wholly on one monitor.
bool OnOneMonitor(const Rect& window);

// While it lives, `changed` is called (from FLTK's loop, once for a burst of news) when the
// monitors or a work area may have changed: the monitors were configured anew, the window manager
// announced another work area or desktop, or a window that may be a dock came or went.
class WorkAreaWatch {
public:
    explicit WorkAreaWatch(std::function<void()> changed);
    ~WorkAreaWatch();
    WorkAreaWatch(const WorkAreaWatch&) = delete;
    WorkAreaWatch& operator=(const WorkAreaWatch&) = delete;

private:
    static int OnScreens(int event);
    static int OnEvent(void* event, void* watch);
    static void Tell(void* watch);
    void soon();

    std::function<void()> changed_;
};

}  // namespace x11
