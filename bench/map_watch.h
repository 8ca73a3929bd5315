// A client that sees top-level windows being mapped the moment the server tells it
// (MapNotify on the root's substructure), to time a program from its start to its window shown.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include <X11/Xlib.h>

#include "xserver.h"

namespace bench {

using Clock = std::chrono::steady_clock;

class MapWatch {
public:
    explicit MapWatch(const std::string& display);
    bool ok() const { return dpy_ != nullptr; }

    // What was told before is forgotten: the next wait sees only maps from now on.
    void forget();
    struct Mapped {
        Window window = None;
        Clock::time_point at;  // when the server's MapNotify was there to read
    };
    // The first window mapped from now until `deadline` that is titled `title`, by then or a
    // moment later; its title is read after the time is taken.
    std::optional<Mapped> waitFor(const std::string& title, Clock::time_point deadline);

private:
    xtest::DisplayPtr dpy_;
};

}  // namespace bench
