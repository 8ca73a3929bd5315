#include "drop_prefetch.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <utility>
#include <vector>

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// Far more than any list of files: what a property may hold is read in one go.
constexpr long kMaxLongs = 0x1000000;

XClientMessageEvent Message(Window to, Atom type) {
    XClientMessageEvent message{};
    message.type = ClientMessage;
    message.display = fl_display;
    message.window = to;
    message.message_type = type;
    message.format = 32;
    return message;
}

}  // namespace

DropPrefetch::DropPrefetch(Fl_Window& window, std::function<bool()> takesDrops,
                           std::function<void(const std::string&)> drop)
    : takesDrops_(std::move(takesDrops)), drop_(std::move(drop)) {
    const char* names[] = {"XdndEnter",     "XdndPosition",  "XdndLeave",
                           "XdndDrop",      "XdndFinished",  "XdndSelection",
                           "text/uri-list", "XdndTypeList",  "XdndActionCopy",
                           "_MOXEL_DROP"};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(fl_display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
                 atoms);
    enter_ = atoms[0];
    position_ = atoms[1];
    leave_ = atoms[2];
    drop_message_ = atoms[3];
    finished_ = atoms[4];
    selection_ = atoms[5];
    uriList_ = atoms[6];
    typeList_ = atoms[7];
    copy_ = atoms[8];
    property_ = atoms[9];
    xid_ = fl_xid(&window);
    int errorBase = 0;
    if (XFixesQueryExtension(fl_display, &fixesEventBase_, &errorBase)) {
        // Every change of the drag's selection owner is told, so a drop can tell whether what
        // came is still the drag's.
        XFixesSelectSelectionInput(fl_display, xid_, selection_,
                                   XFixesSetSelectionOwnerNotifyMask |
                                       XFixesSelectionWindowDestroyNotifyMask |
                                       XFixesSelectionClientCloseNotifyMask);
    } else {
        fixesEventBase_ = -1;
    }
    // FLTK removes a handler by its function alone: one handler serves every window's.
    if (Instances().empty()) Fl::add_system_handler(OnEvent, nullptr);
    Instances().push_back(this);
}

DropPrefetch::~DropPrefetch() {
    std::erase(Instances(), this);
    if (Instances().empty()) Fl::remove_system_handler(OnEvent);
}

std::vector<DropPrefetch*>& DropPrefetch::Instances() {
    static std::vector<DropPrefetch*> instances;
    return instances;
}

int DropPrefetch::OnEvent(void* event, void*) {
    const auto& xevent = *static_cast<const XEvent*>(event);
    for (DropPrefetch* prefetch : Instances())
        if (prefetch->handle(xevent)) return 1;
    return 0;
}

// True for what is taken here, which FLTK then does not see.
bool DropPrefetch::handle(const XEvent& event) {
    if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        // What came, or is on its way, may not be what the drag now holds.
        if (notify.selection == selection_ && fetch_ != Fetch::NotAsked) stale_ = true;
        return false;
    }
    if (event.type == SelectionNotify && event.xselection.requestor == xid_)
        return arrived(event.xselection);
    if (event.type != ClientMessage || event.xclient.window != xid_) return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == enter_) {
        enter(message);
    } else if (message.message_type == position_) {
        position(message);
    } else if (message.message_type == leave_) {
        forget();
    } else if (message.message_type == drop_message_) {
        return drop(message);
    }
    return false;
}

void DropPrefetch::forget() {
    drag_.reset();
    fetch_ = Fetch::NotAsked;
    stale_ = false;
    data_.clear();
}

void DropPrefetch::enter(const XClientMessageEvent& message) {
    forget();
    drag_ = Drag{};
    drag_->source = static_cast<Window>(message.data.l[0]);
    drag_->version = (message.data.l[1] >> 24) & 0xFF;
    if ((message.data.l[1] & 1) == 0) {
        drag_->offersUriList = std::find(message.data.l + 2, message.data.l + 5,
                                         static_cast<long>(uriList_)) != message.data.l + 5;
        return;
    }
    // More than three types: the source lists them on its window, which may be gone.
    ErrorTrap trap(fl_display);
    const std::optional<Property> types =
        ReadProperty(fl_display, drag_->source, typeList_, XA_ATOM);
    drag_->offersUriList = !trap.failed() && types &&
                           std::ranges::find(types->items, uriList_) != types->items.end();
}

// At the drag's first position over the window that a drop could be taken from; the position's
// own time is the one XDND gives for asking early. Not while an answer for a drag before is
// still on its way: it could not be told from this one's.
void DropPrefetch::position(const XClientMessageEvent& message) {
    if (!drag_ || static_cast<Window>(message.data.l[0]) != drag_->source) return;
    if (fetch_ != Fetch::NotAsked || asked_ || !drag_->offersUriList || drag_->version < 1 ||
        fixesEventBase_ < 0 || !takesDrops_())
        return;
    askedTime_ = static_cast<Time>(message.data.l[3]);
    XConvertSelection(fl_display, selection_, uriList_, property_, xid_, askedTime_);
    asked_ = true;
    fetch_ = Fetch::Asked;
}

bool DropPrefetch::drop(const XClientMessageEvent& message) {
    if (passing_) {  // put back by us: FLTK's to take
        passing_ = false;
        forget();
        return false;
    }
    if (!drag_ || static_cast<Window>(message.data.l[0]) != drag_->source || !takesDrops_() ||
        stale_) {
        forget();
        return false;
    }
    switch (fetch_) {
    case Fetch::Came: takeDrop(); return true;
    case Fetch::Asked:  // taken when the data comes
        drag_->dropWaits = true;
        drag_->dropTime = drag_->version >= 1 ? static_cast<Time>(message.data.l[2]) : CurrentTime;
        return true;
    case Fetch::NotAsked:
    case Fetch::Failed: break;
    }
    forget();
    return false;
}

// Ours is told by its property, or, when the source could not give it, by its target and time.
bool DropPrefetch::arrived(const XSelectionEvent& selection) {
    const bool ours = asked_ && selection.selection == selection_ &&
                      (selection.property == property_ ||
                       (selection.property == None && selection.target == uriList_ &&
                        selection.time == askedTime_));
    if (!ours) return false;
    asked_ = false;
    bool came = false;
    if (selection.property == property_) {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* raw = nullptr;
        const int status = XGetWindowProperty(fl_display, xid_, property_, 0, kMaxLongs, True,
                                              AnyPropertyType, &type, &format, &count, &after, &raw);
        XFreeHandle<unsigned char> owned(raw);
        // Data in increments (INCR) is left to FLTK's own request at the drop.
        came = status == Success && format == 8 && after == 0 && type != None &&
               type != XInternAtom(fl_display, "INCR", False);
        if (came && fetch_ == Fetch::Asked) data_.assign(reinterpret_cast<const char*>(raw), count);
    }
    if (fetch_ != Fetch::Asked || !drag_) return true;  // for a drag that has gone
    fetch_ = came && !stale_ ? Fetch::Came : Fetch::Failed;
    if (drag_->dropWaits) {
        if (fetch_ == Fetch::Came)
            takeDrop();
        else
            passDropToFltk(drag_->dropTime);
    }
    return true;
}

// The source hears at once that the drop is done; FLTK, which saw the drag come, sees it go as a
// drag that left, since the drop is not its.
void DropPrefetch::takeDrop() {
    std::string data = std::move(data_);
    finish();
    XEvent leave{};
    leave.xclient = Message(xid_, leave_);
    leave.xclient.data.l[0] = static_cast<long>(drag_->source);
    XPutBackEvent(fl_display, &leave);
    forget();
    drop_(data);
}

// The drop as the source sent it, handled again by FLTK the usual way.
void DropPrefetch::passDropToFltk(Time time) {
    XEvent again{};
    again.xclient = Message(xid_, drop_message_);
    again.xclient.data.l[0] = static_cast<long>(drag_->source);
    again.xclient.data.l[2] = static_cast<long>(time);
    passing_ = true;
    XPutBackEvent(fl_display, &again);
}

// Without waiting: a source gone meanwhile makes an X error, which is reported and ignored. Not
// flushed here: it goes with the next flush of FLTK's loop, once the program has done with the
// drop, so that the new arrow reaches the server first.
void DropPrefetch::finish() {
    XEvent finished{};
    finished.xclient = Message(drag_->source, finished_);
    finished.xclient.data.l[0] = static_cast<long>(xid_);
    if (drag_->version >= 5) {
        finished.xclient.data.l[1] = 1;
        finished.xclient.data.l[2] = static_cast<long>(copy_);
    }
    XSendEvent(fl_display, drag_->source, False, NoEventMask, &finished);
}

}  // namespace x11
