// A selection converted into a property of a window of our own and read from there, in one piece
// or in increments (INCR), up to a size and within a time. Nothing here waits for the selection's
// owner: its answers come as events, which FLTK's loop hands over, and the time is kept with
// FLTK's timeouts, so that the loop, the menu and the signals go on meanwhile. Whatever the
// outcome, the property asked for is deleted and the data's memory given back; what an owner
// writes there later, when nothing is asked for, is deleted unread.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include <X11/Xlib.h>

namespace x11 {

class SelectionRead {
public:
    enum class Outcome {
        Came,      // the data, whole
        Refused,   // the owner could not convert it, or there was no owner
        Unusable,  // answered in a type or format that is not text
        TooLarge,  // more than the limit: refused without reading it
        TimedOut,  // no answer in time, or increments that stopped or did not end in time
    };
    struct Limits {
        std::size_t maxBytes;
        std::chrono::milliseconds answer;    // for the answer, and for each increment after it
        std::chrono::milliseconds transfer;  // for all of it
    };
    using Done = std::function<void(Outcome, std::string data)>;

    // On `display`, into `property` of a window made for it; `done` hears each outcome.
    SelectionRead(Display* display, Atom property, Limits limits, Done done);
    ~SelectionRead();
    SelectionRead(const SelectionRead&) = delete;
    SelectionRead& operator=(const SelectionRead&) = delete;

    // The requestor: its events are this reader's alone.
    Window window() const { return window_; }
    bool reading() const { return state_ != State::Idle; }
    // Asks for `selection` as `target`, with the time of the user's action that asks; what was
    // being read before is given up.
    void ask(Atom selection, Atom target, Time time);
    // Gives up what is being read, without a word to `done`.
    void abandon();
    // True for an event of the window's, which nothing else needs.
    bool handle(const XEvent& event);

private:
    enum class State { Idle, Answer, Increments };
    static void OnTimeout(void* self);
    void answered(const XSelectionEvent& event);
    void increment();
    void arm();
    void end(Outcome outcome);
    bool isText(Atom type) const;

    Display* display_;
    Atom property_;
    Limits limits_;
    Done done_;
    Window window_ = None;
    Atom incr_ = None, string_ = None, utf8_ = None;
    State state_ = State::Idle;
    Atom selection_ = None, target_ = None;
    Time time_ = CurrentTime;
    std::chrono::steady_clock::time_point until_;  // the end of the whole transfer
    std::string data_;
};

// Frees the data's memory, and gives it back to the system at once when there was much of it.
void GiveBack(std::string& data);

}  // namespace x11
