/*
 * Times the mapping of top-level windows over an X connection of its own. The constructor asks for
 * the root's substructure events; forget() drops those already told, and waitFor() collects
 * MapNotify events until a mapped window bears the title. Call forget() before starting a program,
 * or an earlier window of the same title may be returned.
 */
#include "map_watch.h"

#include <algorithm>
#include <cerrno>
#include <vector>

#include <poll.h>

#include "xerror_trap.h"
#include "xhandles.h"

namespace bench {

MapWatch::MapWatch(const std::string& display) : dpy_(xtest::OpenDisplay(display)) {
    if (dpy_) XSelectInput(dpy_.get(), DefaultRootWindow(dpy_.get()), SubstructureNotifyMask);
    forget();
}

void MapWatch::forget() {
    if (!dpy_) return;
    // The round trip brings in every event the server has already sent, so the loop below leaves
    // no old one behind.
    XSync(dpy_.get(), False);
    while (XPending(dpy_.get()) > 0) {
        XEvent event;
        XNextEvent(dpy_.get(), &event);
    }
}

std::optional<MapWatch::Mapped> MapWatch::waitFor(const std::string& title,
                                                  Clock::time_point deadline) {
    if (!dpy_) return std::nullopt;
    Display* dpy = dpy_.get();
    // Windows mapped and not (yet) titled so: a program may name its window after mapping it.
    std::vector<Mapped> maps;
    for (;;) {
        if (XPending(dpy) == 0) {
            // Rounded up, so that 0.4 ms left is a wait of 1 ms and not an early end.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return std::nullopt;
            // A new title sends no event selected here, so untitled windows are looked at again
            // every 5 ms.
            if (!maps.empty()) left = std::min(left, std::chrono::milliseconds(5));
            pollfd p{ConnectionNumber(dpy), POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) < 0 && errno != EINTR)
                return std::nullopt;
        }
        const Clock::time_point now = Clock::now();
        while (XPending(dpy) > 0) {
            XEvent event;
            XNextEvent(dpy, &event);
            if (event.type == MapNotify) maps.push_back({event.xmap.window, now});
        }
        // Named after the time is taken: reading a name is a round trip.
        for (const Mapped& map : maps) {
            x11::ErrorTrap trap(dpy);  // the window may be gone
            char* raw = nullptr;
            const bool named = XFetchName(dpy, map.window, &raw) != 0;
            x11::XFreeHandle<char> name(raw);
            if (!trap.failed() && named && name && title == name.get()) return map;
        }
    }
}

}  // namespace bench
