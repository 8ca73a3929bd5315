#include "timed_drop.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>

#include "moxel_session.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

constexpr auto kQuiet = 20ms;
constexpr auto kBound = 10s;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

}  // namespace

std::string UriList(const std::vector<std::string>& uris) {
    std::string list;
    for (const std::string& uri : uris) list += uri + "\r\n";
    return list;
}

std::optional<DropTimes> TimeDrop(DragSource& source, xtest::Probe& probe, const std::string& list,
                                  const cursorart::Art& art, std::chrono::milliseconds hover,
                                  std::string& why) {
    probe.pointAtWindow();
    const Clock::time_point enter = source.begin(list, hover);
    const Clock::time_point deadline = enter + kBound;
    std::optional<Clock::time_point> lastChecked;  // the notification the last read followed
    for (;;) {
        // Woken for the drop's time, for the quiet after a notification, or by either client.
        Clock::time_point wake = deadline;
        if (auto due = source.dropDue()) wake = std::min(wake, *due);
        const auto last = probe.lastNotified();
        if (last && last != lastChecked && source.finished()) wake = std::min(wake, *last + kQuiet);
        auto left = std::chrono::ceil<std::chrono::milliseconds>(wake - Clock::now());
        if (source.pending() || probe.pending()) left = 0ms;
        pollfd fds[] = {{source.fd(), POLLIN, 0}, {probe.fd(), POLLIN, 0}};
        if (::poll(fds, 2, static_cast<int>(std::max<long>(left.count(), 0))) < 0 &&
            errno != EINTR) {
            why = "poll failed";
            return std::nullopt;
        }
        // The probe first: what reaches it while the source is busy is stamped later, not earlier.
        probe.handle(Clock::now());
        const Clock::time_point now = Clock::now();
        source.handle(now);
        if (source.failed()) {
            why = source.error();
            return std::nullopt;
        }
        const auto latest = probe.lastNotified();
        if (source.finished() && latest && latest != lastChecked && now >= *latest + kQuiet) {
            lastChecked = latest;
            const auto shown = probe.shown();
            if (shown && xtest::ShowsArt(shown->image, art)) {
                const auto at = probe.notifiedOf(shown->serial);
                if (!at) {
                    why = "the arrow changed with no notification of it";
                    return std::nullopt;
                }
                if (!source.dropSent() || *at < *source.dropSent()) {
                    why = "the arrow changed before XdndDrop";
                    return std::nullopt;
                }
                return DropTimes{Ms(*at - enter), Ms(*at - *source.dropSent()),
                                 source.dataRequestsBeforeDrop() > 0};
            }
        }
        if (Clock::now() >= deadline) {
            why = source.finished() ? "the arrow did not become the dropped cursor within 10 s"
                  : !source.dropSent()
                      ? "no accepting XdndStatus within 10 s"
                      : "no XdndFinished within 10 s of XdndDrop (the data asked for " +
                            std::to_string(source.dataRequests()) + " times)";
            return std::nullopt;
        }
    }
}

}  // namespace bench
