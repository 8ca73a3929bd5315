// What the drop's arrow is up against: a stand-in target that does only what moxel must do at a
// drop (the floor program drop_target), sent one client message as the drag source sends
// XdndDrop, timed from its write to the probe told of the new arrow. On a server of its own: the
// stand-in's changes by name outlive it, and must not be what moxel's drops or restores find.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "probe.h"
#include "map_watch.h"
#include "process.h"
#include "stats.h"
#include "xserver.h"

namespace bench {

class DropFloor {
public:
    // `program` started on a new private server, with a probe and a sender of its own there.
    explicit DropFloor(const std::string& program);
    ~DropFloor();
    DropFloor(const DropFloor&) = delete;
    DropFloor& operator=(const DropFloor&) = delete;

    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    // One change of `cursors` (1 or 5) cursors: the message written to the probe notified of the
    // stand-in's arrow, checked after by its pixels. Nothing, with `why`, when the arrow did not
    // become it within 5 s.
    std::optional<double> timeChange(int cursors, std::string& why);
    // One change of each kind; the times kept when `counted`.
    bool runOnce(bool counted, std::string& why);
    void summarize(Spread& oneCursor, Spread& fiveCursors) const;

private:
    xtest::XServer server_;  // first made, last gone
    std::unique_ptr<xtest::Probe> probe_;
    xtest::DisplayPtr sender_;
    std::unique_ptr<xtest::Process> standIn_;
    Window target_ = None;
    Atom change_ = None;
    unsigned changes_ = 0;
    std::vector<double> one_, five_;
    std::string error_;
};

}  // namespace bench
