// The XDND exchange on a window, all of it ours: FLTK sees none of it. The drag's data is asked
// for at its first position over the window, with that message's time, as XDND allows, so that a
// drop needs nothing more from its source; it is asked for afresh at the drop when the drag's
// selection has changed owner since (told by XFixes), or when the source would not give it
// before. Every drop ends with an XdndFinished that says whether it was taken, whatever the
// source answered or failed to.
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "selection_read.h"

namespace x11 {

class XdndTarget {
public:
    // For the window, which must be shown. `takesDrops`: whether the window takes a drop now.
    // `drop` hands a drop's files over, every local file its list names, and says whether it was
    // taken. They are read from the list as it comes, while the drag hovers as a rule, so that a
    // long list costs the drop itself nothing more.
    XdndTarget(Fl_Window& window, std::function<bool()> takesDrops,
               std::function<bool(std::vector<std::string> files)> drop);
    ~XdndTarget();
    XdndTarget(const XdndTarget&) = delete;
    XdndTarget& operator=(const XdndTarget&) = delete;

private:
    enum class Fetch {
        NotAsked,
        Asked,        // while the drag hovers
        AskedAtDrop,
        Came,
        Refused,  // by the source, or by a server that found no source: asked again at the drop
        Failed,   // in a way that asking again would not mend
    };
    struct Drag {
        Window source = None;
        long version = 0;
        Atom type = None;  // what its data is asked for as; None: nothing that is taken here
        bool dropped = false;
        Time dropTime = CurrentTime;
    };

    static int OnEvent(void* event, void*);
    static std::vector<XdndTarget*>& Instances();
    bool handle(const XEvent& event);
    bool fromSource(const XClientMessageEvent& message) const;
    void enter(const XClientMessageEvent& message);
    void position(const XClientMessageEvent& message);
    void leave();
    void drop(const XClientMessageEvent& message);
    void ownerChanged(int subtype);
    void read(SelectionRead::Outcome outcome, std::string data);
    void ask(Time time, Fetch as);
    void take();
    void status(bool accept);
    void finish(bool taken);
    void forget();

    std::function<bool()> takesDrops_;
    std::function<bool(std::vector<std::string>)> drop_;
    Window xid_ = None;
    int fixesEventBase_ = -1;  // none: nothing is asked for early, having no word of owner changes
    Atom enter_, position_, status_, leave_, drop_message_, finished_, selection_, typeList_, copy_;
    std::vector<Atom> types_;  // those taken, the most wanted first
    std::unique_ptr<SelectionRead> read_;
    std::optional<Drag> drag_;
    Fetch fetch_ = Fetch::NotAsked;
    bool stale_ = false;  // the selection changed owner since the data was asked for
    std::vector<std::string> files_;  // of the data that came
};

}  // namespace x11
