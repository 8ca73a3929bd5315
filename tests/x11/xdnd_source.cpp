/*
 * Plays the source side of an XDND drag over plain Xlib: an unmapped window owns XdndSelection,
 * Enter and Position go to the target, and the URI list is handed out when the target asks for it.
 * DropUris runs the exchange in one loop under one deadline, while HeldDrag splits it into steps
 * that share a connection, a source window, a timestamp and the list. Both take the selection
 * before sending Enter, because a target may ask for the data as soon as it hears of the drag.
 * BadXdndPeer sends the same kinds of message from windows that it destroys, and reads no answer.
 */
#include "xdnd_source.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "xerror_trap.h"
#include "xproperty.h"
#include "xserver.h"

namespace xtest {

namespace {

// The highest version spoken here. DropUris and HeldDrag use the lower of this and the target's: a
// target announcing 4 is spoken to in 4, one announcing 6 in 5.
constexpr long kOurVersion = 5;

}  // namespace

XdndAtoms XdndAtoms::Of(Display* dpy) {
    // The order has to match the members of XdndAtoms, which are filled by position below; a name
    // added in the middle shifts every atom after it.
    const char* names[] = {"XdndAware",      "XdndEnter",    "XdndPosition",    "XdndStatus",
                           "XdndDrop",       "XdndFinished", "XdndLeave",       "XdndSelection",
                           "XdndActionCopy", "text/uri-list", "text/plain",     "TARGETS",
                           "XTEST_TIMESTAMP"};
    Atom atoms[std::size(names)];
    // One round trip for the whole table. False creates the atoms the server does not know yet, so
    // a server that has never seen XDND still gives usable ones.
    XInternAtoms(dpy, const_cast<char**>(names), static_cast<int>(std::size(names)), False, atoms);
    return {atoms[0], atoms[1], atoms[2], atoms[3], atoms[4],  atoms[5], atoms[6],
            atoms[7], atoms[8], atoms[9], atoms[10], atoms[11], atoms[12]};
}

std::string Hex(unsigned long window) {
    // A 64-bit id needs at most 19 bytes: "0x", 16 digits and the terminator.
    char text[24];
    std::snprintf(text, sizeof text, "0x%lx", window);
    return text;
}

long AwareVersion(Display* dpy, Window window, Atom aware) {
    // Reading from a window that does not exist raises an X error, and Xlib's default handler
    // would end the process.
    x11::ErrorTrap trap(dpy);
    std::optional<unsigned long> version = x11::ReadSingle(dpy, window, aware, XA_ATOM);
    // Looked at before the value, so that a missing window (-1) is not mistaken for one without
    // the property (0).
    if (trap.failed()) return -1;
    return version ? static_cast<long>(*version) : 0;
}

void SendMessage(Display* dpy, Window to, Atom type, long l0, long l1, long l2, long l3, long l4) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.display = dpy;
    event.xclient.window = to;
    event.xclient.message_type = type;
    event.xclient.format = 32;
    event.xclient.data.l[0] = l0;
    event.xclient.data.l[1] = l1;
    event.xclient.data.l[2] = l2;
    event.xclient.data.l[3] = l3;
    event.xclient.data.l[4] = l4;
    // With an empty event mask the server delivers to the client that created the window, whatever
    // events that client selected.
    XSendEvent(dpy, to, False, NoEventMask, &event);
    XFlush(dpy);
}

bool Now(Display* dpy, Window window, Atom stamp, std::chrono::steady_clock::time_point deadline,
         Time& time) {
    // Appending zero bytes leaves the property's contents alone but still raises PropertyNotify,
    // which carries the server's time. The window must have PropertyChangeMask selected, or the
    // loop below runs to the deadline.
    XChangeProperty(dpy, window, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent event;
    while (NextEvent(dpy, event, deadline))
        if (event.type == PropertyNotify && event.xproperty.window == window) {
            time = event.xproperty.time;
            return true;
        }
    // `time` is untouched here, so a caller's initial value survives a timeout.
    return false;
}

namespace {

using Atoms = XdndAtoms;

Atoms Intern(Display* dpy) { return XdndAtoms::Of(dpy); }

// Hands the list over in any of the types we offer.
void Serve(Display* dpy, const XSelectionRequestEvent& request, Window source, const Atoms& atoms,
           const std::string& list) {
    // Both types get the same bytes: a target asking for text/plain also receives the
    // CRLF-separated URIs.
    const Atom types[] = {atoms.uriList, atoms.textPlain};
    ServeDragData(dpy, request, source, atoms.selection, atoms.targets, types, list);
}

// Spelled out as ASCII ranges, so the locale has no say and bytes from 0x80 up always end up
// encoded.
bool IsUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

}  // namespace

void AnswerRequest(Display* dpy, const XSelectionRequestEvent& request, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    // The requestor matches the answer to its request by these fields, so they are copied from the
    // request unchanged.
    reply.xselection.requestor = request.requestor;
    reply.xselection.selection = request.selection;
    reply.xselection.target = request.target;
    reply.xselection.time = request.time;
    reply.xselection.property = property;
    XSendEvent(dpy, request.requestor, False, NoEventMask, &reply);
    XFlush(dpy);
}

Atom RequestedProperty(const XSelectionRequestEvent& request) {
    return request.property != None ? request.property : request.target;
}

bool ServeDragData(Display* dpy, const XSelectionRequestEvent& request, Window source,
                   Atom selection, Atom targets, std::span<const Atom> types,
                   const std::string& list) {
    const Atom property = RequestedProperty(request);
    // Stays None unless a branch below writes the property, so a wrong selection, owner or type is
    // still answered, as a refusal. Without an answer the requestor would be left waiting.
    Atom answered = None;
    bool handedOver = false;
    if (request.selection == selection && request.owner == source) {
        if (request.target == targets) {
            // TARGETS lists itself too: with two types on offer the property holds three atoms.
            // Xlib takes format-32 data as an array of longs, which is what a vector of Atom is in
            // memory.
            std::vector<Atom> offered{targets};
            offered.insert(offered.end(), types.begin(), types.end());
            XChangeProperty(dpy, request.requestor, property, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(offered.data()),
                            static_cast<int>(offered.size()));
            answered = property;
        } else if (std::find(types.begin(), types.end(), request.target) != types.end()) {
            // The property's type is the target that was asked for, and format 8 makes the length
            // a count of bytes.
            XChangeProperty(dpy, request.requestor, property, request.target, 8, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(list.data()),
                            static_cast<int>(list.size()));
            answered = property;
            handedOver = true;
        }
    }
    // Sent after the property is written: the requestor reads the property as soon as this
    // arrives, and the server handles one connection's requests in order.
    AnswerRequest(dpy, request, answered);
    return handedOver;
}

std::string FileUri(const std::string& absolutePath) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : absolutePath) {
        if (IsUnreserved(c) || c == '/') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xF];
        }
    }
    return uri;
}

bool DropUris(const std::string& display, unsigned long target,
              const std::vector<std::string>& uris, std::string& error, std::chrono::milliseconds timeout) {
    // One deadline for the timestamp, the Status and the Finished together, so a slow early step
    // leaves less time for the later ones.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    const std::string within = " within " + std::to_string(timeout.count()) + " ms";
    DisplayPtr connection = OpenDisplay(display);
    if (!connection) {
        error = "cannot open display " + display;
        return false;
    }
    Display* dpy = connection.get();
    // Kept until the function returns, since the target may go away at any point of the exchange
    // and each later request naming it would then raise an error.
    x11::ErrorTrap trap(dpy);
    const Atoms atoms = Intern(dpy);
    const Window root = DefaultRootWindow(dpy);

    const long aware = AwareVersion(dpy, target, atoms.aware);
    if (aware < 0) {
        error = "no window " + Hex(target);
        return false;
    }
    if (aware == 0) {
        error = "window " + Hex(target) + " is not XdndAware";
        return false;
    }
    const long version = std::min(kOurVersion, aware);

    XWindowAttributes attributes;
    Window child = 0;
    int x = 0, y = 0;
    // Position carries root coordinates, so the centre is translated from the window's own: a 400
    // by 300 window whose origin is at 100,50 on the root gives 300,200. Going through the server
    // also covers a window that a window manager has put inside a frame.
    if (!XGetWindowAttributes(dpy, target, &attributes) ||
        !XTranslateCoordinates(dpy, target, root, attributes.width / 2, attributes.height / 2, &x,
                               &y, &child)) {
        error = "cannot find where window " + Hex(target) + " is";
        return false;
    }

    // The source: an unmapped window of ours that owns XdndSelection.
    const Window source = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    // Needed before Now, which waits for a PropertyNotify on this window.
    XSelectInput(dpy, source, PropertyChangeMask);
    Time time = CurrentTime;
    if (!Now(dpy, source, atoms.stamp, deadline, time)) time = CurrentTime;
    XSetSelectionOwner(dpy, atoms.selection, source, time);
    // The server ignores a claim whose time is older than the last change of owner and reports no
    // error, so reading the owner back is how a failed claim shows.
    if (XGetSelectionOwner(dpy, atoms.selection) != source) {
        error = "cannot own XdndSelection";
        return false;
    }

    std::string list;
    // Every URI ends in CRLF, the last one too, as text/uri-list wants it.
    for (const auto& uri : uris) list += uri + "\r\n";

    // The version sits in the top byte, so 5 is sent as 0x05000000. The lowest bit stays 0, which
    // says that the types all fit in this message's three slots; the third slot is left at 0.
    SendMessage(dpy, target, atoms.enter, static_cast<long>(source), version << 24,
                static_cast<long>(atoms.uriList), static_cast<long>(atoms.textPlain));
    SendMessage(dpy, target, atoms.position, static_cast<long>(source), 0,
                (static_cast<long>(x) << 16) | (y & 0xFFFF), static_cast<long>(time),
                static_cast<long>(atoms.copy));

    bool dropped = false, served = false;
    XEvent event;
    while (NextEvent(dpy, event, deadline)) {
        // Served before the drop as well as after it, since a target may look at the data before
        // it decides on its Status.
        if (event.type == SelectionRequest) {
            Serve(dpy, event.xselectionrequest, source, atoms, list);
            served = true;
            continue;
        }
        if (event.type != ClientMessage || event.xclient.window != source) continue;
        const XClientMessageEvent& message = event.xclient;
        // Only the first accepting Status leads to a Drop. A target may send more of them, and
        // those arriving after the Drop are passed over.
        if (message.message_type == atoms.status && !dropped) {
            // Bit 0 is the target's acceptance. On a refusal, Leave ends the drag for the target,
            // so that it can clear what it showed for it.
            if ((message.data.l[1] & 1) == 0) {
                SendMessage(dpy, target, atoms.leave, static_cast<long>(source), 0);
                error = "window " + Hex(target) + " refused the drop";
                return false;
            }
            // Carries the time the selection was claimed with, which the target passes on when it
            // asks for the data.
            SendMessage(dpy, target, atoms.drop, static_cast<long>(source), 0,
                        static_cast<long>(time));
            dropped = true;
        } else if (message.message_type == atoms.finished && dropped) {
            // From version 5 on the target says whether it took the data.
            if (version >= 5 && (message.data.l[1] & 1) == 0) {
                error = "window " + Hex(target) + " finished without taking the drop";
                return false;
            }
            return true;
        }
    }
    // Tells apart a target that never answered Position from one that took the Drop but did not
    // finish.
    if (!dropped)
        error = "no XdndStatus from window " + Hex(target) + within;
    else
        error = std::string("no XdndFinished from window ") + Hex(target) + within +
                (served ? " (it was given the data)" : " (it never asked for the data)");
    return false;
}

bool MiddleOf(Display* dpy, Window window, int& x, int& y) {
    XWindowAttributes attributes;
    Window child = 0;
    // Sets no error trap of its own: a caller that does not know whether the window exists has to
    // hold one, as AimAt does.
    return XGetWindowAttributes(dpy, window, &attributes) &&
           XTranslateCoordinates(dpy, window, DefaultRootWindow(dpy), attributes.width / 2,
                                 attributes.height / 2, &x, &y, &child);
}

// x in the upper 16 bits, y in the lower: 300,200 gives 0x012C00C8. The mask keeps the sign bits
// of a negative y from overwriting x.
long Packed(int x, int y) { return (static_cast<long>(x) << 16) | (y & 0xFFFF); }

namespace {

std::string ListOf(const std::vector<std::string>& uris) {
    std::string list;
    for (const auto& uri : uris) list += uri + "\r\n";
    return list;
}

}  // namespace

// A failure leaves error_ set, and every later step then returns false at once through ok(). No
// Status is read here: whether the target accepts is known only after a step that serves events.
HeldDrag::HeldDrag(const std::string& display, unsigned long target, std::vector<std::string> uris)
    : dpy_(OpenDisplay(display)), target_(target), list_(ListOf(uris)) {
    Display* dpy = dpy_.get();
    if (dpy == nullptr) {
        error_ = "cannot open display " + display;
        return;
    }
    const Atoms atoms = Intern(dpy);
    const long aware = AwareVersion(dpy, target, atoms.aware);
    int x = 0, y = 0;
    // The version is tested first, so MiddleOf, which has no trap, is not asked about a window
    // already found missing.
    if (aware <= 0 || !MiddleOf(dpy, target, x, y)) {
        error_ = "window " + Hex(target) + " takes no drops";
        return;
    }
    version_ = std::min(kOurVersion, aware);
    source_ = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy, source_, PropertyChangeMask);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    Time time = CurrentTime;
    if (!Now(dpy, source_, atoms.stamp, deadline, time)) time = CurrentTime;
    // Kept for drop(), whose message has to name the time the selection was claimed with.
    time_ = time;
    XSetSelectionOwner(dpy, atoms.selection, source_, time);
    SendMessage(dpy, target, atoms.enter, static_cast<long>(source_), version_ << 24,
                static_cast<long>(atoms.uriList), static_cast<long>(atoms.textPlain));
    SendMessage(dpy, target, atoms.position, static_cast<long>(source_), 0, Packed(x, y),
                static_cast<long>(time), static_cast<long>(atoms.copy));
}

HeldDrag::~HeldDrag() = default;

void HeldDrag::serveUntil(std::chrono::steady_clock::time_point deadline, bool untilFinished,
                          int untilServed) {
    Display* dpy = dpy_.get();
    const Atoms atoms = Intern(dpy);
    XEvent event;
    // served_ counts over the whole drag, not per call: with one request already served, waiting
    // for 2 ends after one more. It ends only while the latest Status accepts, and an
    // `untilServed` of 0 turns this condition off.
    auto done = [&] {
        return (untilFinished && finished_) || (untilServed > 0 && accepted_ && served_ >= untilServed);
    };
    // The condition is tested before waiting, so a call whose goal is already met reads no event.
    while (!done() && NextEvent(dpy, event, deadline)) {
        if (event.type == SelectionRequest) {
            Serve(dpy, event.xselectionrequest, source_, atoms, list_);
            ++served_;
        } else if (event.type == ClientMessage && event.xclient.window == source_) {
            // The latest Status counts, so a target that accepted can still turn the drag down
            // later.
            if (event.xclient.message_type == atoms.status) accepted_ = (event.xclient.data.l[1] & 1) != 0;
            if (event.xclient.message_type == atoms.finished) finished_ = true;
        }
    }
}

bool HeldDrag::hover(std::chrono::milliseconds time) {
    if (!ok()) return false;
    // With neither stop condition set, this lasts the full `time`, even when the answer comes
    // early.
    serveUntil(std::chrono::steady_clock::now() + time, false);
    // Also reached when no Status came at all. The error stays, so no later step of this drag
    // runs.
    if (!accepted_) error_ = "window " + Hex(target_) + " refused the drag";
    return accepted_;
}

bool HeldDrag::hoverUntilAsked(int requests, std::chrono::milliseconds bound) {
    if (!ok()) return false;
    // With `requests` at 0 the early stop is off, and the call lasts the whole `bound`.
    serveUntil(std::chrono::steady_clock::now() + bound, false, requests);
    if (!accepted_)
        error_ = "window " + Hex(target_) + " did not take the drag within " +
                 std::to_string(bound.count()) + " ms";
    else if (served_ < requests)
        error_ = "the data was asked for " + std::to_string(served_) + " times within " +
                 std::to_string(bound.count()) + " ms, not " + std::to_string(requests);
    return ok();
}

bool HeldDrag::holdInstead(std::vector<std::string> uris) {
    if (!ok()) return false;
    Display* dpy = dpy_.get();
    const Atoms atoms = Intern(dpy);
    // Requests are answered only inside serveUntil, so none can be served between this change and
    // the new claim below.
    list_ = ListOf(uris);
    Time time = CurrentTime;
    // A missing timestamp fails the step, where the constructor falls back to CurrentTime.
    if (!Now(dpy, source_, atoms.stamp, std::chrono::steady_clock::now() + std::chrono::seconds(5),
             time))
        return error_ = "no server time", false;
    // A later drop() must name the new claim, not the first one.
    time_ = time;
    XSetSelectionOwner(dpy, atoms.selection, source_, time);
    // Nothing else is sent in this step, so without a flush the claim would wait in Xlib's buffer.
    XFlush(dpy);
    return true;
}

bool HeldDrag::leave() {
    if (!ok()) return false;
    SendMessage(dpy_.get(), target_, Intern(dpy_.get()).leave, static_cast<long>(source_), 0);
    return true;
}

bool HeldDrag::drop(std::chrono::milliseconds timeout) {
    if (!ok()) return false;
    Display* dpy = dpy_.get();
    SendMessage(dpy, target_, Intern(dpy).drop, static_cast<long>(source_), 0,
                static_cast<long>(time_));
    serveUntil(std::chrono::steady_clock::now() + timeout, true);
    // Any Finished counts as success here; its flag for having taken the data is not read, as it
    // is in DropUris.
    if (!finished_) error_ = "no XdndFinished from window " + Hex(target_);
    return finished_;
}

namespace {

// Where a drag over the target is: its middle, on the root. False, with `error`, when there is no
// display or no such window.
bool AimAt(Display* dpy, unsigned long target, int& x, int& y, std::string& error) {
    // The comma operator sets `error` and then returns false, in one statement.
    if (dpy == nullptr) return error = "no display", false;
    x11::ErrorTrap trap(dpy);
    // MiddleOf runs first, so that the trap has its error, if there is one, by the time it is
    // asked.
    if (!MiddleOf(dpy, target, x, y) || trap.failed()) return error = "no window " + Hex(target), false;
    return true;
}

}  // namespace

// A failed open is not reported here; AimAt finds the null display in each call.
BadXdndPeer::BadXdndPeer(const std::string& display) : dpy_(OpenDisplay(display)) {}

BadXdndPeer::~BadXdndPeer() = default;

bool BadXdndPeer::dragAndVanish(unsigned long target, std::string& error) {
    Display* dpy = dpy_.get();
    int x = 0, y = 0;
    if (!AimAt(dpy, target, x, y, error)) return false;
    const Atoms atoms = Intern(dpy);
    x11::ErrorTrap trap(dpy);
    const Window source = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), -10, -10, 1, 1, 0, 0, 0);
    XSetSelectionOwner(dpy, atoms.selection, source, CurrentTime);
    // Claims version 5 without reading the target's XdndAware, and offers a single type.
    SendMessage(dpy, target, atoms.enter, static_cast<long>(source), kOurVersion << 24,
                static_cast<long>(atoms.uriList));
    SendMessage(dpy, target, atoms.position, static_cast<long>(source), 0, Packed(x, y),
                CurrentTime, static_cast<long>(atoms.copy));
    // Comes after both messages on the same connection, so the server has passed them on before
    // the window goes.
    XDestroyWindow(dpy, source);
    return !trap.failed();  // synced: the server has destroyed it
}

bool BadXdndPeer::forgePosition(unsigned long target, std::string& error) {
    Display* dpy = dpy_.get();
    int x = 0, y = 0;
    if (!AimAt(dpy, target, x, y, error)) return false;
    const Atoms atoms = Intern(dpy);
    x11::ErrorTrap trap(dpy);
    // Created and destroyed at once to get an id that names no window. It comes from this
    // connection's own range, so no other client is given it while the connection lasts.
    const Window gone = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0);
    XDestroyWindow(dpy, gone);
    SendMessage(dpy, target, atoms.position, static_cast<long>(gone), 0, Packed(x, y),
                CurrentTime, static_cast<long>(atoms.copy));
    return !trap.failed();
}

}  // namespace xtest
