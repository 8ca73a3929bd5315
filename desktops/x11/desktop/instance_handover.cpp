#include "instance_handover.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

#include <algorithm>
#include <chrono>

#include "dialogs.h"
#include "instance_selection.h"
#include "xerror_trap.h"
#include "xhandles.h"

namespace x11 {

namespace {

// Long enough for the running MOXEL to answer once it has read the name, after the deadline.
constexpr std::chrono::seconds kAnswerAfterRead{2};

Atom Utf8String(Display* display) { return XInternAtom(display, "UTF8_STRING", False); }

// In 32-bit units, as properties are read: one byte more than the longest name, so that a longer
// one is seen to be.
long NameLongs() { return static_cast<long>(real::kLongestHandedName / 4 + 1); }

long AnswerCode(real::HandoverAnswer answer) { return static_cast<long>(answer) + 1; }

struct Match {
    Window window, owner;
    Atom message;
    int fixesEvents;
};

Bool IsOurs(Display*, XEvent* event, XPointer data) {
    const Match& m = *reinterpret_cast<const Match*>(data);
    if (event->type == ClientMessage)
        return event->xclient.window == m.window && event->xclient.message_type == m.message;
    if (event->type == DestroyNotify) return event->xdestroywindow.window == m.owner;
    return event->type == m.fixesEvents + XFixesSelectionNotify;
}

}  // namespace

HandoverLink::HandoverLink(Display* display, Instance& instance)
    : display_(display), instance_(instance), selection_(InstanceSelection(display)),
      message_(XInternAtom(display, kHandoverMessage, False)),
      property_(XInternAtom(display, kHandoverProperty, False)) {
    int errorBase = 0;
    XFixesQueryExtension(display_, &fixesEvents_, &errorBase);
    const Window root = DefaultRootWindow(display_);
    XSetWindowAttributes attributes{};
    window_ = XCreateWindow(display_, root, -1, -1, 1, 1, 0, 0, InputOnly, CopyFromParent, 0,
                            &attributes);
    XFixesSelectSelectionInput(display_, root, selection_,
                               XFixesSetSelectionOwnerNotifyMask |
                                   XFixesSelectionWindowDestroyNotifyMask |
                                   XFixesSelectionClientCloseNotifyMask);
}

HandoverLink::~HandoverLink() {
    XFixesSelectSelectionInput(display_, DefaultRootWindow(display_), selection_, 0);
    XDestroyWindow(display_, window_);
    XSync(display_, False);
}

bool HandoverLink::claim() { return instance_.claim(); }

void HandoverLink::tell(const std::string& text) {
    ShowMessageBox(text, "WARNING", MB_ICONEXCLAMATION);
}

// Read whole and deleted in one request: either the running MOXEL has the name, or this process.
bool HandoverLink::takeBack() {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(display_, window_, property_, 0, NameLongs(), True, AnyPropertyType, &type,
                       &format, &count, &after, &data);
    XFreeHandle<unsigned char> owned(data);
    return type != None;
}

HandoverLink::Seen HandoverLink::next(Clock::time_point deadline, long& answer) {
    Match match{window_, owner_, message_, fixesEvents_};
    for (;;) {
        XEvent event;
        while (XCheckIfEvent(display_, &event, IsOurs, reinterpret_cast<XPointer>(&match))) {
            if (event.type == ClientMessage) {
                if (event.xclient.format != 32 ||
                    static_cast<Window>(event.xclient.data.l[0]) != owner_)
                    continue;  // an answer of another time, or of another window
                answer = event.xclient.data.l[1];
                return Seen::Answer;
            }
            if (event.type == DestroyNotify) return Seen::OwnerGone;
            const auto& notify = reinterpret_cast<const XFixesSelectionNotifyEvent&>(event);
            if (notify.selection == selection_ && notify.owner != owner_) return Seen::OwnerGone;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) return Seen::Nothing;
        pollfd fd{ConnectionNumber(display_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    }
}

HandoverLink::Sent HandoverLink::send(const std::string& name, Clock::time_point deadline) {
    const Window owner = SelectionHolder(display_);
    // None, or another client's for a moment: the running MOXEL takes it back at once.
    if (owner == None || !IsMoxelWindow(display_, owner)) {
        owner_ = owner;
        return Sent::Gone;
    }
    {
        ErrorTrap trap(display_);
        XSelectInput(display_, owner, StructureNotifyMask);
        if (trap.failed() || SelectionHolder(display_) != owner) return Sent::Gone;
    }
    owner_ = owner;
    XChangeProperty(display_, window_, property_, Utf8String(display_), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(name.data()),
                    static_cast<int>(name.size()));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = owner;
    event.xclient.message_type = message_;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(window_);
    {
        ErrorTrap trap(display_);
        XSendEvent(display_, owner, False, NoEventMask, &event);
        if (trap.failed()) {
            takeBack();
            return Sent::Gone;
        }
    }
    bool read = false;  // the running MOXEL has the name: only its answer is waited for
    for (;;) {
        long answer = 0;
        const Seen seen = next(deadline, answer);
        if (seen == Seen::Answer) {
            takeBack();  // nothing left, but for an answer that came without a read
            if (answer == AnswerCode(real::HandoverAnswer::Taken)) return Sent::Taken;
            if (answer == AnswerCode(real::HandoverAnswer::Ending)) return Sent::Ending;
            return Sent::Refused;
        }
        // Once read, only its answer counts: a MOXEL whose window another client destroyed goes
        // on with a new one, and one that died with the name never applies it.
        if (read) {
            if (seen == Seen::Nothing) return Sent::Silent;
            continue;
        }
        if (takeBack()) return seen == Seen::OwnerGone ? Sent::Gone : Sent::Silent;
        read = true;
        deadline = std::max(deadline, Clock::now() + kAnswerAfterRead);
    }
}

void HandoverLink::waitForChange(Clock::time_point deadline) {
    const Window holder = SelectionHolder(display_);
    if (holder == None || holder != owner_) return;
    long answer = 0;
    while (next(deadline, answer) == Seen::Answer) {
    }
}

void ReceiveHandover(Display* display, const XClientMessageEvent& event,
                     const std::function<real::HandoverAnswer(std::string)>& take) {
    if (event.format != 32) return;
    const Window sender = static_cast<Window>(event.data.l[0]);
    const Atom property = XInternAtom(display, kHandoverProperty, False);
    ErrorTrap trap(display);  // the sender may be gone, or never was
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, sender, property, 0, NameLongs(), True,
                                          AnyPropertyType, &type, &format, &count, &after, &data);
    XFreeHandle<unsigned char> owned(data);
    if (status != Success || type == None || trap.failed()) return;
    real::HandoverAnswer answer = real::HandoverAnswer::Refused;
    if (type == Utf8String(display) && format == 8 && after == 0 &&
        count <= real::kLongestHandedName && data != nullptr)
        answer = take(std::string(reinterpret_cast<const char*>(data), count));
    else
        XDeleteProperty(display, sender, property);  // what was not read whole is deleted all the same
    XEvent reply{};
    reply.xclient.type = ClientMessage;
    reply.xclient.window = sender;
    reply.xclient.message_type = event.message_type;
    reply.xclient.format = 32;
    reply.xclient.data.l[0] = static_cast<long>(event.window);
    reply.xclient.data.l[1] = AnswerCode(answer);
    XSendEvent(display, sender, False, NoEventMask, &reply);
}

}  // namespace x11
