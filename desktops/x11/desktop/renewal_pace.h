// How often the arrow's sources may be made anew. Each renewal answers another client's change
// to them; one that answers each renewal with a change of its own would otherwise keep both
// busy for good. A few a second are enough for any theme change, with its GDK clients each
// changing their cursors in turn.
#pragma once

#include <chrono>
#include <deque>

namespace x11 {

class RenewalPace {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMost = 8;
    static constexpr std::chrono::seconds kWithin{1};

    // Zero when a renewal may be made now (and it is counted); otherwise how long until one may.
    Clock::duration wait(Clock::time_point now = Clock::now()) {
        while (!made_.empty() && now - made_.front() >= kWithin) made_.pop_front();
        if (made_.size() >= kMost) return made_.front() + kWithin - now;
        made_.push_back(now);
        return Clock::duration::zero();
    }

private:
    std::deque<Clock::time_point> made_;
};

}  // namespace x11
