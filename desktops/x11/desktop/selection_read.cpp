#include "selection_read.h"

#include <FL/Fl.H>

#include <X11/Xatom.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <optional>
#include <utility>

#include "xhandles.h"
#include "xproperty.h"

namespace x11 {

namespace {

// What a property holds, seen without reading it.
struct Held {
    Atom type = None;  // None: there is no such property
    int format = 0;
    unsigned long bytes = 0;
};

Held Look(Display* display, Window window, Atom property) {
    Held held;
    unsigned long count = 0;
    unsigned char* empty = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 0, False, AnyPropertyType, &held.type,
                           &held.format, &count, &held.bytes, &empty) != Success)
        held.type = None;
    XFreeHandle<unsigned char> owned(empty);
    return held;
}

// The property's bytes, appended to `to`, and the property deleted; false when it changed since
// `held` was seen (it is deleted all the same).
bool TakeBytes(Display* display, Window window, Atom property, const Held& held, std::string& to) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* raw = nullptr;
    const int status = XGetWindowProperty(
        display, window, property, 0, static_cast<long>((held.bytes + 3) / 4), True,
        AnyPropertyType, &type, &format, &count, &after, &raw);
    XFreeHandle<unsigned char> owned(raw);
    // Deleted only when it was read whole.
    if (status != Success || after != 0) XDeleteProperty(display, window, property);
    if (status != Success || after != 0 || type != held.type || format != 8 || count != held.bytes)
        return false;
    to.append(reinterpret_cast<const char*>(raw), count);
    return true;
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
    const Held held = Look(display_, window_, property_);
    if (held.type == incr_) {
        // Its value is at least the size to come; deleting it asks for the first increment.
        const std::optional<Property> least = ReadProperty(display_, window_, property_, incr_, 1);
        XDeleteProperty(display_, window_, property_);
        if (!least || least->format != 32 || least->items.size() != 1)
            return end(Outcome::Unusable);
        if (least->items.front() > limits_.maxBytes) return end(Outcome::TooLarge);
        state_ = State::Increments;
        return arm();
    }
    if (held.type == None) return end(Outcome::Refused);
    if (held.format != 8 || !isText(held.type)) {
        XDeleteProperty(display_, window_, property_);
        return end(Outcome::Unusable);
    }
    if (held.bytes > limits_.maxBytes) {
        XDeleteProperty(display_, window_, property_);
        return end(Outcome::TooLarge);
    }
    data_.reserve(held.bytes);
    end(TakeBytes(display_, window_, property_, held, data_) ? Outcome::Came : Outcome::Unusable);
}

// Each increment as it is written, the last one empty.
void SelectionRead::increment() {
    const Held held = Look(display_, window_, property_);
    if (held.type == None) return;  // taken back before it was read: nothing has come
    if (held.format != 8 || !isText(held.type)) {
        XDeleteProperty(display_, window_, property_);
        return end(Outcome::Unusable);
    }
    if (held.bytes == 0) {
        XDeleteProperty(display_, window_, property_);
        return end(Outcome::Came);
    }
    if (held.bytes > limits_.maxBytes - data_.size()) {
        XDeleteProperty(display_, window_, property_);
        return end(Outcome::TooLarge);
    }
    if (!TakeBytes(display_, window_, property_, held, data_)) return end(Outcome::Unusable);
    arm();  // the next has its own time
}

}  // namespace x11
