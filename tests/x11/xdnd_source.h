// A small XDND source, dragging files onto a window as a file manager does.
#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "xserver.h"

namespace xtest {

// What every source here speaks XDND with.
struct XdndAtoms {
    Atom aware, enter, position, status, drop, finished, leave, selection, copy, uriList,
        textPlain, targets, stamp;
    static XdndAtoms Of(Display* dpy);
};

// "0x1a00003", for messages.
std::string Hex(unsigned long window);
// The XdndAware version of `window`: 0 when it has none, -1 when the window does not exist.
long AwareVersion(Display* dpy, Window window, Atom aware);
// A format-32 client message, sent and flushed.
void SendMessage(Display* dpy, Window to, Atom type, long l0, long l1, long l2 = 0, long l3 = 0,
                 long l4 = 0);
// A server timestamp of now, from a property change on `window`, ours, whose property changes
// we hear of.
bool Now(Display* dpy, Window window, Atom stamp, std::chrono::steady_clock::time_point deadline,
         Time& time);
// The root coordinates of the middle of `window`; false when it does not exist.
bool MiddleOf(Display* dpy, Window window, int& x, int& y);
// A position as XdndPosition carries it.
long Packed(int x, int y);

// file:// and the path with every byte but the unreserved ones (A-Z a-z 0-9 - . _ ~) and '/'
// percent-encoded.
std::string FileUri(const std::string& absolutePath);

// The property a request asks its answer to be written to: clients of the old convention leave it
// out and mean the target's name.
Atom RequestedProperty(const XSelectionRequestEvent& request);
// Tells the requestor that the answer is in `property` (None: refused).
void AnswerRequest(Display* dpy, const XSelectionRequestEvent& request, Atom property);

// Answers `request` for the drag's `selection`, owned by `source`: TARGETS (`targets`, then
// `types`), or `list` in whichever of `types` is asked for, in the property the requestor named.
// True when the list itself was handed over.
bool ServeDragData(Display* dpy, const XSelectionRequestEvent& request, Window source,
                   Atom selection, Atom targets, std::span<const Atom> types,
                   const std::string& list);

// Drags `uris` (text/uri-list) onto the top-level window `target`: Enter, Position at the
// window's centre (root coordinates), Drop on an accepting Status, serves the XdndSelection
// request, waits for Finished. False (with `error`) when `timeout` passes, on refusal, or for a
// target that is not XdndAware.
bool DropUris(const std::string& display, unsigned long target,
              const std::vector<std::string>& uris, std::string& error,
              std::chrono::milliseconds timeout = std::chrono::seconds(5));

// A drag held over a window step by step, as a user drags: it hovers, may change what it holds (a
// new drag would own the selection anew), and leaves or drops. Every request for the data is
// served with what the source holds when it comes. Each step says in `error` what went wrong.
class HeldDrag {
public:
    // Enter and a first Position at the middle of `target`, as DropUris sends them.
    HeldDrag(const std::string& display, unsigned long target, std::vector<std::string> uris);
    ~HeldDrag();
    HeldDrag(const HeldDrag&) = delete;
    HeldDrag& operator=(const HeldDrag&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // Serves requests for that long, the pointer still; false when the target refused.
    bool hover(std::chrono::milliseconds time);
    // Serves requests, the pointer still, until the target has taken the drag and asked for the
    // data `requests` times in all; false when that has not come within `bound`.
    bool hoverUntilAsked(int requests, std::chrono::milliseconds bound = std::chrono::seconds(10));
    // The selection owned anew, at a later time, holding these.
    bool holdInstead(std::vector<std::string> uris);
    bool leave();
    // Drop, then serves requests until Finished comes (or `timeout` passes).
    bool drop(std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // The requests for the data served so far.
    int served() const { return served_; }

private:
    // Until the deadline, or Finished has come (`untilFinished`), or the drag is taken and the
    // data asked for `untilServed` times in all (when above 0).
    void serveUntil(std::chrono::steady_clock::time_point deadline, bool untilFinished,
                    int untilServed = 0);

    DisplayPtr dpy_;
    unsigned long target_;
    unsigned long source_ = 0;
    long version_ = 0;
    unsigned long time_ = 0;
    std::string list_;
    std::string error_;
    int served_ = 0;
    bool accepted_ = false, finished_ = false;
};

// A client that speaks XDND badly, as a crashed file manager or any other client can. It keeps its
// connection while it lives, so that no later client is given the ids of the windows it destroyed.
// Neither call waits for an answer; `error` says what kept the messages from being sent.
class BadXdndPeer {
public:
    explicit BadXdndPeer(const std::string& display);
    ~BadXdndPeer();
    BadXdndPeer(const BadXdndPeer&) = delete;
    BadXdndPeer& operator=(const BadXdndPeer&) = delete;

    // XdndEnter and XdndPosition on `target` from a window of ours, which is then destroyed: once
    // this returns, the server knows the source is gone.
    bool dragAndVanish(unsigned long target, std::string& error);
    // One XdndPosition on `target` that names as its source a window destroyed before, with no
    // XdndEnter first.
    bool forgePosition(unsigned long target, std::string& error);

private:
    DisplayPtr dpy_;
};

}  // namespace xtest
