// One MOXEL a display: the one whose window owns the screen's instance selection
// (instance_selection.h), for all of its life.
//
// Any client can take the selection, give it up, or destroy the window that owns it. Whoever
// took it, this MOXEL takes it back at once; unless another MOXEL owns it by then (one started
// while the selection was free). That one is the instance from then on: this one is told, and
// must leave the arrow to it. Taking it back from another MOXEL would make the two take it from
// each other for ever.
#pragma once

#include <functional>
#include <string>

#include <X11/Xlib.h>

#include "handover.h"

namespace x11 {

class Instance {
public:
    // On FLTK's display, which is open: the selection is taken unless someone owns it already.
    explicit Instance(Display* display);
    ~Instance();
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;

    // No one owned the selection at the start, or when claim() was last asked: no other MOXEL
    // ran, and this one is the instance.
    bool claimed() const { return claimed_; }
    // Takes the selection if no one owns it now (another MOXEL has ended, say).
    bool claim();
    // Still the instance: no other MOXEL has taken its place.
    bool held() const { return claimed_ && !lost_; }
    // The window that owns the selection for this MOXEL; a new one when another client destroys it.
    Window window() const { return window_; }

    // `lost` once another MOXEL owns the selection; `moved` with each new window. Both from
    // FLTK's event loop, while it handles the server's events.
    void follow(std::function<void()> lost, std::function<void(Window)> moved);
    // Each file another MOXEL hands over (instance_handover.h), from FLTK's loop likewise; with
    // none given, this MOXEL is taken to be ending.
    void takeHandovers(std::function<real::HandoverAnswer(std::string)> take);

private:
    static int OnEvent(void* event, void* instance);
    bool handle(const XEvent& event);
    bool take(bool fromStrangers);
    void makeWindow();
    void refuse(const XSelectionRequestEvent& request);

    Display* display_;
    Atom selection_, handover_;
    Window window_ = None;
    bool claimed_ = false;
    bool lost_ = false;
    std::function<void()> onLost_;
    std::function<void(Window)> onMoved_;
    std::function<real::HandoverAnswer(std::string)> onHandover_;
};

}  // namespace x11
