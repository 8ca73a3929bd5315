// A drop's data asked for while the drag is still over the icon, so that the drop itself needs
// nothing more from its source. XDND lets a target ask for the data at XdndPosition, with that
// message's time; the drop is taken from what came, unless the drag's selection has changed owner
// since (told by XFixes), in which case it goes the usual way through FLTK and asks afresh.
// Everything else of the drag (the enter, the status of each position, the leave, a drop that
// cannot be taken from what came) is FLTK's, as it always is.
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

namespace x11 {

class DropPrefetch {
public:
    // For the window, which must be shown; `takesDrops` as the window answers FL_DND_RELEASE,
    // `drop` as it takes FL_PASTE.
    DropPrefetch(Fl_Window& window, std::function<bool()> takesDrops,
                 std::function<void(const std::string&)> drop);
    ~DropPrefetch();
    DropPrefetch(const DropPrefetch&) = delete;
    DropPrefetch& operator=(const DropPrefetch&) = delete;

private:
    enum class Fetch { NotAsked, Asked, Came, Failed };
    struct Drag {
        Window source = None;
        long version = 0;
        bool offersUriList = false;
        bool dropWaits = false;  // dropped while the data was on its way
        Time dropTime = CurrentTime;
    };

    static int OnEvent(void* event, void*);
    static std::vector<DropPrefetch*>& Instances();
    bool handle(const XEvent& event);
    void enter(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    bool drop(const XClientMessageEvent& message);
    bool arrived(const XSelectionEvent& selection);
    void takeDrop();
    void passDropToFltk(Time time);
    void finish();
    void forget();

    std::function<bool()> takesDrops_;
    std::function<void(const std::string&)> drop_;
    Window xid_ = None;
    int fixesEventBase_ = -1;  // none: nothing is fetched early, having no word of owner changes
    Atom enter_, position_, leave_, drop_message_, finished_, selection_, uriList_, typeList_,
        copy_, property_;
    std::optional<Drag> drag_;
    Fetch fetch_ = Fetch::NotAsked;  // for the drag over the window now
    bool stale_ = false;             // the selection changed owner since it was asked for
    bool asked_ = false;             // an answer is on its way, for this drag or one before
    Time askedTime_ = CurrentTime;
    std::string data_;
    bool passing_ = false;  // a drop put back for FLTK to take the usual way
};

}  // namespace x11
