#include "selection_read.h"

#include <FL/Fl.H>

#include <X11/Xatom.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "xhandles.h"

namespace x11 {

namespace {

// What most answers hold in all, read in one request; the rest of a bigger one in a second.
constexpr long kFirstLongs = 16 * 1024;

// A piece of a property, from where it was asked for.
struct Piece {
    bool read = false;
    Atom type = None;  // None: there is no such property
    int format = 0;
    unsigned long count = 0;  // of items
    unsigned long after = 0;  // bytes not read
    XFreeHandle<unsigned char> data;
};

// Deleted, by the server, when it was read to its end.
Piece Read(Display* display, Window window, Atom property, long offset, long length) {
    Piece piece;
    unsigned char* raw = nullptr;
    piece.read = XGetWindowProperty(display, window, property, offset, length, True,
                                    AnyPropertyType, &piece.type, &piece.format, &piece.count,
                                    &piece.after, &raw) == Success;
    piece.data.reset(raw);
    return piece;
}

// Text (`text` tells whether the type is one), appended to `data` unless there would be more than
// `maxBytes` in all; the rest of the property, when the first piece was not all of it, is read only
// then. The property is deleted in every case. Nothing when it was taken.
std::optional<SelectionRead::Outcome> Take(Display* display, Window window, Atom property,
                                           const Piece& first, bool text, std::string& data,
                                           std::size_t maxBytes) {
    using Outcome = SelectionRead::Outcome;
    const bool usable = first.format == 8 && text;
    if (!usable || first.count + first.after > maxBytes - data.size()) {
        if (first.after != 0) XDeleteProperty(display, window, property);
        return usable ? Outcome::TooLarge : Outcome::Unusable;
    }
    data.reserve(data.size() + first.count + first.after);
    if (first.count != 0) data.append(reinterpret_cast<const char*>(first.data.get()), first.count);
    if (first.after == 0) return std::nullopt;
    const Piece rest = Read(display, window, property, static_cast<long>(first.count / 4),
                            static_cast<long>((first.after + 3) / 4));
    if (!rest.read || rest.after != 0) XDeleteProperty(display, window, property);
    // Changed meanwhile, by someone else.
    if (!rest.read || rest.after != 0 || rest.type != first.type || rest.format != 8 ||
        rest.count != first.after)
        return Outcome::Unusable;
    data.append(reinterpret_cast<const char*>(rest.data.get()), rest.count);
    return std::nullopt;
}

}  // namespace

void GiveBack(std::string& data) {
    const std::size_t size = data.capacity();
    std::string().swap(data);
#if defined(__GLIBC__)
    // glibc keeps a big block freed for the next one of its size, which may never come.
    if (size >= (1u << 20)) malloc_trim(0);
#else
    (void)size;
#endif
}

SelectionRead::SelectionRead(Display* display, Atom property, Limits limits, Done done)
    : display_(display), property_(property), limits_(limits), done_(std::move(done)) {
    const char* names[] = {"INCR", "UTF8_STRING"};
    Atom atoms[2] = {};
    XInternAtoms(display_, const_cast<char**>(names), 2, False, atoms);
    incr_ = atoms[0];
    utf8_ = atoms[1];
    string_ = XA_STRING;
    // Unmapped and seen by no one: an owner writes its answers here, and every change to them is
    // heard of.
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    attributes.override_redirect = True;
    window_ = XCreateWindow(display_, DefaultRootWindow(display_), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, CWEventMask | CWOverrideRedirect, &attributes);
}

SelectionRead::~SelectionRead() {
    abandon();
    XDestroyWindow(display_, window_);
}

void SelectionRead::ask(Atom selection, Atom target, Time time) {
    abandon();
    selection_ = selection;
    target_ = target;
    time_ = time;
    state_ = State::Answer;
    until_ = std::chrono::steady_clock::now() + limits_.transfer;
    XConvertSelection(display_, selection, target, property_, window_, time);
    arm();
}

void SelectionRead::abandon() {
    Fl::remove_timeout(OnTimeout, this);
    if (state_ == State::Idle) return;
    state_ = State::Idle;
    XDeleteProperty(display_, window_, property_);
    GiveBack(data_);
}

// For the answer, or the next increment, and never past the transfer's end.
void SelectionRead::arm() {
    Fl::remove_timeout(OnTimeout, this);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until_ - std::chrono::steady_clock::now());
    const auto wait = std::clamp(left, std::chrono::milliseconds(0), limits_.answer);
    Fl::add_timeout(static_cast<double>(wait.count()) / 1000.0, OnTimeout, this);
}

void SelectionRead::OnTimeout(void* self) {
    auto* read = static_cast<SelectionRead*>(self);
    XDeleteProperty(read->display_, read->window_, read->property_);
    read->end(Outcome::TimedOut);
}

// Idle again before `done` hears of it, so that it may ask anew.
void SelectionRead::end(Outcome outcome) {
    Fl::remove_timeout(OnTimeout, this);
    state_ = State::Idle;
    std::string data;
    data.swap(data_);
    if (outcome != Outcome::Came) GiveBack(data);
    done_(outcome, std::move(data));
}

bool SelectionRead::isText(Atom type) const {
    return type == target_ || type == string_ || type == utf8_;
}

bool SelectionRead::handle(const XEvent& event) {
    if (event.type == SelectionNotify && event.xselection.requestor == window_) {
        const XSelectionEvent& answer = event.xselection;
        // An owner that leaves the time out is taken at its word; one that gives another time
        // answers a request given up.
        const bool ours = state_ == State::Answer && answer.selection == selection_ &&
                          answer.target == target_ &&
                          (answer.time == time_ || answer.time == CurrentTime) &&
                          (answer.property == property_ || answer.property == None);
        if (ours)
            answered(answer);
        else if (answer.property == property_ && state_ == State::Idle)
            XDeleteProperty(display_, window_, property_);  // too late, or never asked for
        return true;
    }
    if (event.type == PropertyNotify && event.xproperty.window == window_) {
        if (event.xproperty.atom != property_ || event.xproperty.state != PropertyNewValue)
            return true;
        if (state_ == State::Increments)
            increment();
        else if (state_ == State::Idle)
            XDeleteProperty(display_, window_, property_);
        return true;
    }
    return false;
}

// The owner's answer: the data itself, or word that it comes in increments.
void SelectionRead::answered(const XSelectionEvent& answer) {
    if (answer.property == None) return end(Outcome::Refused);
    const Piece first = Read(display_, window_, property_, 0, kFirstLongs);
    if (!first.read || first.type == None) return end(Outcome::Refused);
    if (first.type == incr_) {
        // Its value is at least the size to come; deleting it asks for the first increment.
        if (first.after != 0) XDeleteProperty(display_, window_, property_);
        if (first.format != 32 || first.count != 1) return end(Outcome::Unusable);
        // Xlib hands 32-bit items over as longs.
        const auto least =
            static_cast<std::uint32_t>(*reinterpret_cast<const long*>(first.data.get()));
        if (least > limits_.maxBytes) return end(Outcome::TooLarge);
        state_ = State::Increments;
        return arm();
    }
    const std::optional<Outcome> failed =
        Take(display_, window_, property_, first, isText(first.type), data_, limits_.maxBytes);
    end(failed.value_or(Outcome::Came));
}

// Each increment as it is written, the last one empty.
void SelectionRead::increment() {
    const Piece first = Read(display_, window_, property_, 0, kFirstLongs);
    if (!first.read || first.type == None) return;  // taken back before it was read
    if (first.count == 0 && first.after == 0 && first.format == 8) return end(Outcome::Came);
    if (const std::optional<Outcome> failed =
            Take(display_, window_, property_, first, isText(first.type), data_, limits_.maxBytes))
        return end(*failed);
    arm();  // the next has its own time
}

}  // namespace x11
