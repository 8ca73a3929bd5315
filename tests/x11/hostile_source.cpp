#include "hostile_source.h"

#include <algorithm>
#include <optional>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "xdnd_source.h"
#include "xerror_trap.h"
#include "xserver.h"

namespace xtest {

namespace {

using Clock = std::chrono::steady_clock;

constexpr long kOurVersion = 5;
// What one request may carry: well under any server's limit, so that a big list takes several.
constexpr std::size_t kPieceBytes = 4 << 20;
constexpr auto kTrickleGap = std::chrono::milliseconds(250);

// An answer written into a property of the requestor's, and how far it has gone.
struct Written {
    Written(Window to, Atom into) : requestor(to), property(into) {}

    Window requestor;
    Atom property;
    bool increments = false;
    std::size_t sent = 0;   // of the list, in increments
    bool ended = false;     // the last (empty) increment written
    bool keptAlive = false;
    std::optional<Clock::time_point> due;  // the next increment, once the last was taken
};

class Source {
public:
    Source(Display* dpy, unsigned long target, const HostileDrop& how,
           const std::function<void(std::string_view)>& tell)
        : dpy_(dpy), atoms_(XdndAtoms::Of(dpy)), target_(target), how_(how), tell_(tell) {
        const char* names[] = {"INCR", "image/png"};
        Atom atoms[2];
        XInternAtoms(dpy, const_cast<char**>(names), 2, False, atoms);
        incr_ = atoms[0];
        png_ = atoms[1];
    }

    DropOutcome run(std::chrono::milliseconds timeout, std::chrono::milliseconds settle);

private:
    bool start(Clock::time_point deadline);
    void request(const XSelectionRequestEvent& request);
    void answerWithList(Window requestor, Atom property, Atom type, int format);
    void taken(Window requestor, Atom property);
    void sendDue(Clock::time_point now);
    void sendIncrement(Written& answer);
    void message(const XClientMessageEvent& message);
    void lookForWhatIsLeft(Clock::time_point deadline);
    std::optional<Clock::time_point> nextDue() const;
    void say(std::string_view what) {
        if (tell_) tell_(what);
    }

    Display* dpy_;
    XdndAtoms atoms_;
    Atom incr_ = None, png_ = None;
    unsigned long target_;
    const HostileDrop& how_;
    const std::function<void(std::string_view)>& tell_;
    Window source_ = None;
    Time time_ = CurrentTime;
    std::vector<Written> answers_;
    std::vector<XSelectionRequestEvent> unanswered_;  // the late ones'
    std::optional<Clock::time_point> droppedAt_;
    DropOutcome outcome_;
};

bool Source::start(Clock::time_point deadline) {
    const long aware = AwareVersion(dpy_, target_, atoms_.aware);
    int x = 0, y = 0;
    if (aware < 0 || (aware == 0 && !how_.unbidden) || !MiddleOf(dpy_, target_, x, y)) {
        outcome_.error = "window " + Hex(target_) + " takes no drops";
        return false;
    }
    outcome_.version = aware > 0 ? std::min(kOurVersion, aware) : kOurVersion;
    source_ = XCreateSimpleWindow(dpy_, DefaultRootWindow(dpy_), -10, -10, 1, 1, 0, 0, 0);
    XSelectInput(dpy_, source_, PropertyChangeMask);
    if (!Now(dpy_, source_, atoms_.stamp, deadline, time_)) time_ = CurrentTime;
    XSetSelectionOwner(dpy_, atoms_.selection, source_, time_);
    if (XGetSelectionOwner(dpy_, atoms_.selection) != source_) {
        outcome_.error = "cannot own XdndSelection";
        return false;
    }
    SendMessage(dpy_, target_, atoms_.enter, static_cast<long>(source_), outcome_.version << 24,
                static_cast<long>(atoms_.uriList));
    SendMessage(dpy_, target_, atoms_.position, static_cast<long>(source_), 0, Packed(x, y),
                static_cast<long>(time_), static_cast<long>(atoms_.copy));
    if (how_.unbidden) {
        SendMessage(dpy_, target_, atoms_.drop, static_cast<long>(source_), 0,
                    static_cast<long>(time_));
        droppedAt_ = Clock::now();
        say("dropped");
    }
    return true;
}

// In pieces, as a big property has to be written.
void Source::answerWithList(Window requestor, Atom property, Atom type, int format) {
    const std::string& list = how_.list;
    if (format == 32) {
        std::vector<long> items(list.size() / 4);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i] = static_cast<unsigned char>(list[4 * i]) |
                       static_cast<unsigned char>(list[4 * i + 1]) << 8 |
                       static_cast<unsigned char>(list[4 * i + 2]) << 16 |
                       static_cast<long>(static_cast<unsigned char>(list[4 * i + 3])) << 24;
        XChangeProperty(dpy_, requestor, property, type, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(items.data()), static_cast<int>(items.size()));
        return;
    }
    std::size_t at = 0;
    do {
        const std::size_t piece = std::min(kPieceBytes, list.size() - at);
        XChangeProperty(dpy_, requestor, property, type, 8, at == 0 ? PropModeReplace : PropModeAppend,
                        reinterpret_cast<const unsigned char*>(list.data() + at),
                        static_cast<int>(piece));
        at += piece;
    } while (at < list.size());
}

void Source::request(const XSelectionRequestEvent& request) {
    ++outcome_.requests;
    if (!droppedAt_) ++outcome_.requestsBeforeDrop;
    say("asked");
    const Atom property = RequestedProperty(request);
    if (request.selection != atoms_.selection || request.target != atoms_.uriList) {
        AnswerRequest(dpy_, request, None);
        return;
    }
    // Every change to what it writes there is heard of: when it is taken, and what is left.
    XSelectInput(dpy_, request.requestor, PropertyChangeMask);
    Written answer(request.requestor, property);
    switch (how_.answer) {
    case Answer::Refuse: AnswerRequest(dpy_, request, None); return;
    case Answer::Silent: return;
    case Answer::Late: unanswered_.push_back(request); return;
    case Answer::Data: answerWithList(request.requestor, property, atoms_.uriList, 8); break;
    case Answer::Format32: answerWithList(request.requestor, property, atoms_.uriList, 32); break;
    case Answer::WrongType: answerWithList(request.requestor, property, png_, 8); break;
    case Answer::Increments:
    case Answer::Stall:
    case Answer::Trickle:
    case Answer::KeepAlive: {
        long size = static_cast<long>(how_.announced != 0 ? how_.announced : how_.list.size());
        XChangeProperty(dpy_, request.requestor, property, incr_, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(&size), 1);
        answer.increments = true;
        break;
    }
    }
    answers_.push_back(answer);
    AnswerRequest(dpy_, request, property);
}

// The requestor took what was there: the next increment goes (or is due).
void Source::taken(Window requestor, Atom property) {
    for (Written& answer : answers_) {
        if (answer.requestor != requestor || answer.property != property || !answer.increments ||
            answer.ended || outcome_.finished)
            continue;
        switch (how_.answer) {
        case Answer::Increments: sendIncrement(answer); break;
        case Answer::Trickle:
        case Answer::KeepAlive: answer.due = Clock::now() + kTrickleGap; break;
        default: break;
        }
    }
}

void Source::sendIncrement(Written& answer) {
    const std::size_t size = how_.answer == Answer::Trickle
                                 ? 1
                                 : std::min(how_.chunk, how_.list.size() - std::min(answer.sent, how_.list.size()));
    const char* from = how_.answer == Answer::Trickle ? "x" : how_.list.data() + answer.sent;
    XChangeProperty(dpy_, answer.requestor, answer.property, atoms_.uriList, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(from), static_cast<int>(size));
    XFlush(dpy_);
    if (answer.sent == 0) say("increments begun");
    answer.sent += size;
    answer.ended = size == 0;
}

std::optional<Clock::time_point> Source::nextDue() const {
    std::optional<Clock::time_point> next;
    for (const Written& answer : answers_)
        if (answer.due && (!next || *answer.due < *next)) next = answer.due;
    return next;
}

void Source::sendDue(Clock::time_point now) {
    for (Written& answer : answers_) {
        if (!answer.due || *answer.due > now) continue;
        answer.due.reset();
        if (outcome_.finished) continue;
        if (how_.answer != Answer::KeepAlive) {
            sendIncrement(answer);
            continue;
        }
        // An increment, taken back at once: the transfer moves, the list comes no nearer.
        XChangeProperty(dpy_, answer.requestor, answer.property, atoms_.uriList, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>("x"), 1);
        XDeleteProperty(dpy_, answer.requestor, answer.property);
        XFlush(dpy_);
        if (!answer.keptAlive) say("kept alive");
        answer.keptAlive = true;
        answer.due = now + kTrickleGap;
    }
}

void Source::message(const XClientMessageEvent& message) {
    if (message.message_type == atoms_.status && !droppedAt_) {
        if ((message.data.l[1] & 1) == 0) {
            SendMessage(dpy_, target_, atoms_.leave, static_cast<long>(source_), 0);
            outcome_.error = "window " + Hex(target_) + " refused the drag";
            return;
        }
        SendMessage(dpy_, target_, atoms_.drop, static_cast<long>(source_), 0,
                    static_cast<long>(time_));
        droppedAt_ = Clock::now();
        say("dropped");
    } else if (message.message_type == atoms_.finished && droppedAt_ && !outcome_.finished) {
        outcome_.finished = true;
        outcome_.taken = outcome_.version >= 5 && (message.data.l[1] & 1) != 0;
        outcome_.finishedAfter =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - *droppedAt_);
        for (Written& answer : answers_) answer.due.reset();
        // Too late for anything: what it writes now should not stay.
        for (const XSelectionRequestEvent& request : unanswered_) {
            const Atom property = RequestedProperty(request);
            answerWithList(request.requestor, property, atoms_.uriList, 8);
            answers_.emplace_back(request.requestor, property);
            AnswerRequest(dpy_, request, property);
        }
        unanswered_.clear();
    }
}

// Until nothing it wrote is left on the requestors' windows, or the deadline.
void Source::lookForWhatIsLeft(Clock::time_point deadline) {
    auto left = [&] {
        std::vector<std::string> out;
        for (const Written& answer : answers_) {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            const bool read = XGetWindowProperty(dpy_, answer.requestor, answer.property, 0, 0, False,
                                                 AnyPropertyType, &type, &format, &count, &after,
                                                 &data) == Success;
            if (data != nullptr) XFree(data);
            if (!read || type == None) continue;
            char* name = XGetAtomName(dpy_, answer.property);
            std::string entry = std::string(name != nullptr ? name : "?") + " (" +
                                std::to_string(after) + " bytes)";
            if (name != nullptr) XFree(name);
            if (std::find(out.begin(), out.end(), entry) == out.end()) out.push_back(entry);
        }
        return out;
    };
    XEvent event;
    while (!(outcome_.leftBehind = left()).empty() && NextEvent(dpy_, event, deadline)) {
    }
}

DropOutcome Source::run(std::chrono::milliseconds timeout, std::chrono::milliseconds settle) {
    x11::ErrorTrap trap(dpy_);  // a requestor may go at any time
    const auto deadline = Clock::now() + timeout;
    if (!start(deadline)) return outcome_;
    XEvent event;
    while (!outcome_.finished && outcome_.error.empty()) {
        const std::optional<Clock::time_point> due = nextDue();
        const auto wake = due && *due < deadline ? *due : deadline;
        if (!NextEvent(dpy_, event, wake)) {
            if (Clock::now() >= deadline) break;
            sendDue(Clock::now());
            continue;
        }
        if (event.type == SelectionRequest && event.xselectionrequest.owner == source_)
            request(event.xselectionrequest);
        else if (event.type == PropertyNotify && event.xproperty.state == PropertyDelete)
            taken(event.xproperty.window, event.xproperty.atom);
        else if (event.type == ClientMessage && event.xclient.window == source_)
            message(event.xclient);
    }
    if (!outcome_.finished) {
        if (outcome_.error.empty())
            outcome_.error = std::string(droppedAt_ ? "no XdndFinished" : "no XdndStatus") +
                             " from window " + Hex(target_) + " within " +
                             std::to_string(timeout.count()) + " ms (asked for the list " +
                             std::to_string(outcome_.requests) + " times)";
        return outcome_;
    }
    lookForWhatIsLeft(Clock::now() + settle);
    return outcome_;
}

}  // namespace

DropOutcome DropAnswering(const std::string& display, unsigned long target, const HostileDrop& how,
                          std::chrono::milliseconds timeout, std::chrono::milliseconds settle,
                          const std::function<void(std::string_view)>& tell) {
    DisplayPtr dpy = OpenDisplay(display);
    if (!dpy) {
        DropOutcome outcome;
        outcome.error = "cannot open display " + display;
        return outcome;
    }
    return Source(dpy.get(), target, how, tell).run(timeout, settle);
}

std::string PaddedUriList(const std::vector<std::string>& uris, std::size_t size) {
    std::string files;
    for (const std::string& uri : uris) files += uri + "\r\n";
    std::string list;
    const std::string line = "# " + std::string(1021, '.') + "\r\n";  // 1 KiB a line
    list.reserve(size + files.size());
    while (list.size() + files.size() < size) list += line;
    return list + files;
}

}  // namespace xtest
