// A window of ours kept above the others by itself where no window manager keeps it so: with no
// window manager, or one that does not honour _NET_WM_STATE_ABOVE (twm, i3).
#pragma once

#include <FL/Fl_Window.H>

#include <chrono>

namespace x11 {

class KeepAbove {
public:
    explicit KeepAbove(Fl_Window& window);
    ~KeepAbove();
    KeepAbove(const KeepAbove&) = delete;
    KeepAbove& operator=(const KeepAbove&) = delete;

    // The window is on the screen: from now on the server tells when another window covers it.
    // Asks the server; call it once the window has mapped.
    void watch();
    // Kept above, or no longer. Raised at once where the window manager leaves that to us.
    void want(bool above);
    // A menu or dialog of ours has closed: one over the window keeps it from raising itself,
    // and another window may cover it still.
    void ownWindowClosed();

private:
    static int OnEvent(void* event, void* self);
    static void RaiseLater(void* self);
    bool oursToDo() const;
    void raiseIfCovered();
    void raise();

    Fl_Window& window_;
    bool wanted_ = false;
    bool covered_ = false;  // as the server last told
    std::chrono::steady_clock::time_point lastRaise_{};
};

}  // namespace x11
