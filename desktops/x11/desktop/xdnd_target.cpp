#include "xdnd_target.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <iterator>
#include <utility>

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>

#include "uri_list.h"
#include "xerror_trap.h"
#include "xproperty.h"

namespace x11 {

namespace {

using namespace std::chrono_literals;

// The version whose XdndFinished can say whether the drop was taken.
constexpr long kXdndVersion = 5;

// A list of 200 000 files is about 8 MB; twice that is more than any real drop, and as much as one
// request can carry to a server with BIG-REQUESTS. Beyond it a list is refused unread.
constexpr std::size_t kMaxListBytes = 16u << 20;
// A source answers within milliseconds, even on a loaded machine: ten seconds for its answer and
// for each increment after it, twenty for all of it, and the drop is finished as not taken.
constexpr SelectionRead::Limits kLimits{kMaxListBytes, 10s, 20s};

// What a drop may carry, the most wanted first: a list of files, or a path as text.
constexpr const char* kTypes[] = {"text/uri-list", "text/plain;charset=utf-8", "UTF8_STRING",
                                  "text/plain"};

// The host a file URI must name, if any, to be a file of this machine's.
std::string HostName() {
    char name[HOST_NAME_MAX + 1] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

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

XdndTarget::XdndTarget(Fl_Window& window, std::function<bool()> takesDrops,
                       std::function<bool(std::vector<std::string>)> drop)
    : takesDrops_(std::move(takesDrops)), drop_(std::move(drop)) {
    const char* names[] = {"XdndEnter",     "XdndPosition",   "XdndStatus",   "XdndLeave",
                           "XdndDrop",      "XdndFinished",   "XdndSelection", "XdndTypeList",
                           "XdndActionCopy", "XdndAware",     "_MOXEL_DROP"};
    Atom atoms[std::size(names)] = {};
    XInternAtoms(fl_display, const_cast<char**>(names), static_cast<int>(std::size(names)), False,
                 atoms);
    enter_ = atoms[0];
    position_ = atoms[1];
    status_ = atoms[2];
    leave_ = atoms[3];
    drop_message_ = atoms[4];
    finished_ = atoms[5];
    selection_ = atoms[6];
    typeList_ = atoms[7];
    copy_ = atoms[8];
    types_.resize(std::size(kTypes));
    XInternAtoms(fl_display, const_cast<char**>(kTypes), static_cast<int>(std::size(kTypes)),
                 False, types_.data());
    read_ = std::make_unique<SelectionRead>(
        fl_display, atoms[10], kLimits,
        [this](SelectionRead::Outcome outcome, std::string data) { read(outcome, std::move(data)); });

    xid_ = fl_xid(&window);
    // FLTK says 4, whose XdndFinished cannot say that a drop was refused.
    long version = kXdndVersion;
    XChangeProperty(fl_display, xid_, atoms[9], XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&version), 1);
    int errorBase = 0;
    if (XFixesQueryExtension(fl_display, &fixesEventBase_, &errorBase)) {
        // Every change of the drag's selection owner is told, so a drop can tell whether what
        // came is still the drag's.
        XFixesSelectSelectionInput(fl_display, read_->window(), selection_,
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

// A drop still waiting for its data is told it was not taken.
XdndTarget::~XdndTarget() {
    std::erase(Instances(), this);
    if (Instances().empty()) Fl::remove_system_handler(OnEvent);
    if (drag_ && drag_->dropped) {
        finish(false);
        XFlush(fl_display);
    }
}

std::vector<XdndTarget*>& XdndTarget::Instances() {
    static std::vector<XdndTarget*> instances;
    return instances;
}

int XdndTarget::OnEvent(void* event, void*) {
    const auto& xevent = *static_cast<const XEvent*>(event);
    for (XdndTarget* target : Instances())
        if (target->handle(xevent)) return 1;
    return 0;
}

// True for what is taken here, which FLTK then does not see: the whole exchange on the window,
// and the events of the window its data is read into.
bool XdndTarget::handle(const XEvent& event) {
    if (fixesEventBase_ >= 0 && event.type == fixesEventBase_ + XFixesSelectionNotify) {
        const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
        if (notify.window != read_->window()) return false;
        if (notify.selection == selection_) ownerChanged(notify.subtype);
        return true;
    }
    if (read_->handle(event)) return true;
    if (event.type != ClientMessage || event.xclient.window != xid_ || event.xclient.format != 32)
        return false;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == enter_) {
        enter(message);
    } else if (message.message_type == position_) {
        if (fromSource(message)) position(message);
    } else if (message.message_type == leave_) {
        if (fromSource(message)) leave();
    } else if (message.message_type == drop_message_) {
        if (fromSource(message)) drop(message);
    } else {
        return false;
    }
    return true;
}

// A message that names another window than the drag's source, or comes with no drag, is nobody's.
bool XdndTarget::fromSource(const XClientMessageEvent& message) const {
    return drag_ && static_cast<Window>(message.data.l[0]) == drag_->source;
}

void XdndTarget::forget() {
    read_->abandon();
    drag_.reset();
    fetch_ = Fetch::NotAsked;
    stale_ = false;
    std::vector<std::string>().swap(files_);
}

// A new drag ends the one before: a drop of it that still waits for its data is not taken.
void XdndTarget::enter(const XClientMessageEvent& message) {
    if (drag_ && drag_->dropped) finish(false);
    forget();
    drag_ = Drag{};
    drag_->source = static_cast<Window>(message.data.l[0]);
    drag_->version = std::min(kXdndVersion, (message.data.l[1] >> 24) & 0xFF);
    std::vector<Atom> offered(message.data.l + 2, message.data.l + 5);
    if ((message.data.l[1] & 1) != 0) {
        // More than three types: the source lists them on its window, which may be gone.
        ErrorTrap trap(fl_display);
        const std::optional<Property> types =
            ReadProperty(fl_display, drag_->source, typeList_, XA_ATOM);
        if (!trap.failed() && types) offered.assign(types->items.begin(), types->items.end());
    }
    for (Atom type : types_) {
        if (std::ranges::find(offered, type) == offered.end()) continue;
        drag_->type = type;
        break;
    }
}

// Each position is answered. At the first that a drop could be taken at, the data is asked for,
// before the answer goes, so that the source hears of the request before it can drop.
void XdndTarget::position(const XClientMessageEvent& message) {
    if (drag_->dropped) return;
    const bool accept = drag_->type != None && takesDrops_();
    if (accept && fetch_ == Fetch::NotAsked && drag_->version >= 1 && fixesEventBase_ >= 0)
        ask(static_cast<Time>(message.data.l[3]), Fetch::Asked);
    status(accept);
}

void XdndTarget::leave() {
    if (drag_->dropped) return finish(false);
    forget();
}

void XdndTarget::drop(const XClientMessageEvent& message) {
    if (drag_->dropped) return;
    drag_->dropped = true;
    drag_->dropTime = drag_->version >= 1 ? static_cast<Time>(message.data.l[2]) : CurrentTime;
    if (drag_->type == None || !takesDrops_()) return finish(false);
    switch (fetch_) {
    case Fetch::Came:
        if (stale_) return ask(drag_->dropTime, Fetch::AskedAtDrop);
        return take();
    case Fetch::Asked:  // taken when the data comes, unless it is no longer the drag's
        if (stale_) ask(drag_->dropTime, Fetch::AskedAtDrop);
        return;
    case Fetch::NotAsked:
    case Fetch::Refused: return ask(drag_->dropTime, Fetch::AskedAtDrop);
    case Fetch::AskedAtDrop: return;
    case Fetch::Failed: return finish(false);
    }
}

// What came, or is on its way, may no longer be what the drag holds; a source gone will not
// answer at all.
void XdndTarget::ownerChanged(int subtype) {
    if (fetch_ == Fetch::Asked || fetch_ == Fetch::Came) stale_ = true;
    const bool gone = subtype != XFixesSetSelectionOwnerNotify;
    if (!gone || (fetch_ != Fetch::Asked && fetch_ != Fetch::AskedAtDrop)) return;
    const bool atDrop = fetch_ == Fetch::AskedAtDrop;
    read_->abandon();
    fetch_ = Fetch::Refused;
    if (atDrop) finish(false);
}

void XdndTarget::read(SelectionRead::Outcome outcome, std::string data) {
    const bool atDrop = fetch_ == Fetch::AskedAtDrop;
    if (!drag_ || (fetch_ != Fetch::Asked && !atDrop)) return;
    using Outcome = SelectionRead::Outcome;
    if (outcome == Outcome::Came && !(stale_ && !atDrop)) {
        fetch_ = Fetch::Came;
        files_ = FilesOfUriList(data, HostName());
        GiveBack(data);
        if (drag_->dropped) take();
        return;
    }
    // What came for an owner since replaced is asked for again, as a refusal is.
    fetch_ = outcome == Outcome::Came || outcome == Outcome::Refused ? Fetch::Refused : Fetch::Failed;
    if (!drag_->dropped) return;
    if (fetch_ == Fetch::Refused && !atDrop) return ask(drag_->dropTime, Fetch::AskedAtDrop);
    finish(false);
}

void XdndTarget::ask(Time time, Fetch as) {
    stale_ = false;
    fetch_ = as;
    read_->ask(selection_, drag_->type, time);
}

void XdndTarget::take() {
    std::vector<std::string> files;
    files.swap(files_);
    finish(drop_(std::move(files)));
}

void XdndTarget::status(bool accept) {
    XEvent status{};
    status.xclient = Message(drag_->source, status_);
    status.xclient.data.l[0] = static_cast<long>(xid_);
    status.xclient.data.l[1] = accept ? 1 : 0;
    if (accept && drag_->version >= 2) status.xclient.data.l[4] = static_cast<long>(copy_);
    XSendEvent(fl_display, drag_->source, False, NoEventMask, &status);
}

// Without waiting: a source gone meanwhile makes an X error, which is reported and ignored. Not
// flushed here: it goes with the next flush of FLTK's loop, once the program has done with the
// drop, so that the new arrow reaches the server first.
void XdndTarget::finish(bool taken) {
    XEvent finished{};
    finished.xclient = Message(drag_->source, finished_);
    finished.xclient.data.l[0] = static_cast<long>(xid_);
    if (drag_->version >= 5 && taken) {
        finished.xclient.data.l[1] = 1;
        finished.xclient.data.l[2] = static_cast<long>(copy_);
    }
    XSendEvent(fl_display, drag_->source, False, NoEventMask, &finished);
    forget();
}

}  // namespace x11
