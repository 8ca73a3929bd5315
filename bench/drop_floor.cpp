#include "drop_floor.h"

#include <algorithm>
#include <cerrno>
#include <thread>

#include <poll.h>

#include "moxel_session.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr const char* kTitle = "floor-drop";
constexpr auto kQuiet = 20ms;  // after the first notification, for any that follow
constexpr auto kBound = 5s;
// Two colours in turn, so that every change changes the arrow.
constexpr unsigned long kColours[] = {0x2060a0, 0xa06020};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The size is compared first, so a cursor of the right colour but not 32 by 32 is refused.
bool AllOf(const xtest::CursorImage& image, std::uint32_t argb) {
    return image.width == 32 && image.height == 32 &&
           std::all_of(image.argb.begin(), image.argb.end(),
                       [argb](std::uint32_t p) { return p == argb; });
}

}  // namespace

DropFloor::DropFloor(const std::string& program) {
    if (!server_.ok()) {
        error_ = "no X server: " + server_.error();
        return;
    }
    probe_ = std::make_unique<xtest::Probe>(server_.display());
    if (!probe_->ok() || !probe_->watchChanges()) {
        error_ = "no probe: " + probe_->error();
        return;
    }
    // Connected before the program starts, so that its window cannot map unwatched.
    MapWatch maps(server_.display());
    sender_ = xtest::OpenDisplay(server_.display());
    if (!maps.ok() || !sender_) {
        error_ = "cannot connect to the stand-in's server";
        return;
    }
    change_ = XInternAtom(sender_.get(), "MOXEL_FLOOR_CHANGE", False);
    standIn_ = std::make_unique<xtest::Process>(std::vector<std::string>{program},
                                                xtest::SessionEnvironment(server_.display()),
                                                xtest::AsADesktopStartsIt());
    const auto mapped = standIn_->started() ? maps.waitFor(kTitle, Clock::now() + 5s)
                                            : std::nullopt;
    if (!mapped) {
        error_ = program + ": no window \"" + kTitle + "\" mapped within 5 s";
        return;
    }
    target_ = mapped->window;
}

DropFloor::~DropFloor() {
    standIn_.reset();  // before its server
}

std::optional<double> DropFloor::timeChange(int cursors, std::string& why) {
    // The count moves on even when the change then fails, so the next call still uses the other
    // colour.
    const unsigned long colour = kColours[changes_++ % 2];
    probe_->pointAtWindow();
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target_;
    e.xclient.message_type = change_;
    e.xclient.format = 32;
    e.xclient.data.l[0] = cursors;
    e.xclient.data.l[1] = static_cast<long>(colour);
    XSendEvent(sender_.get(), target_, False, NoEventMask, &e);
    // XSendEvent only queues the request in Xlib's buffer; the flush writes it out, so the clock
    // is read after it.
    XFlush(sender_.get());
    const Clock::time_point sent = Clock::now();  // written, as XdndDrop is timed
    const Clock::time_point deadline = sent + kBound;
    for (;;) {
        const auto last = probe_->lastNotified();
        // Each further notification moves the wake-up on: with notifications at 3 ms and 15 ms it
        // is 35 ms, not 23 ms.
        Clock::time_point wake = last ? std::min(deadline, *last + kQuiet) : deadline;
        // Rounded up, since 0.4 ms cut down to 0 would make poll return at once and the loop spin.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        if (probe_->pending()) left = 0ms;
        pollfd fds[] = {{probe_->fd(), POLLIN, 0}};
        // A wake-up already past gives a negative count, which poll would take as no time limit,
        // hence the floor of 0.
        if (::poll(fds, 1, static_cast<int>(std::max<long>(left.count(), 0))) < 0 &&
            errno != EINTR) {
            why = "poll failed";
            return std::nullopt;
        }
        probe_->handle(Clock::now());
        const Clock::time_point now = Clock::now();
        const auto latest = probe_->lastNotified();
        if (latest && now >= *latest + kQuiet) {
            const auto shown = probe_->shown();
            // The colour carries no alpha, so 0x2060a0 is compared as the opaque pixel 0xff2060a0.
            if (shown && AllOf(shown->image, 0xff000000u | static_cast<std::uint32_t>(colour))) {
                const auto at = probe_->notifiedOf(shown->serial);
                if (!at) {
                    why = "the stand-in's arrow came with no notification of it";
                    return std::nullopt;
                }
                // The end is when the shown cursor's own notification came, so the quiet wait and
                // the reading of the image add nothing to the result.
                return Ms(*at - sent);
            }
            why = "the probe was told of a change, but shows " +
                  xtest::Describe(shown ? std::optional(shown->image) : std::nullopt);
            return std::nullopt;
        }
        if (now >= deadline) {
            why = "the stand-in's arrow was not notified within 5 s";
            return std::nullopt;
        }
    }
}

bool DropFloor::runOnce(bool counted, std::string& why) {
    for (auto [cursors, kept] : {std::pair{1, &one_}, std::pair{5, &five_}}) {
        const auto ms = timeChange(cursors, why);
        if (!ms) {
            why = "the stand-in, " + std::to_string(cursors) + " cursors: " + why;
            return false;
        }
        // An uncounted run makes both changes all the same and only drops their times.
        if (counted) kept->push_back(*ms);
        std::this_thread::sleep_for(kQuiet);  // its cursors before freed, as moxel's are
    }
    return true;
}

void DropFloor::summarize(Spread& oneCursor, Spread& fiveCursors) const {
    oneCursor = Summarize(one_);
    fiveCursors = Summarize(five_);
}

}  // namespace bench
