// One drop timed as the user would see it: from XdndEnter (and from XdndDrop) written by a source
// made ready before, to the probe told of the new arrow; the arrow's pixels are checked after.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "cursorart.h"
#include "drag_source.h"
#include "probe.h"

namespace bench {

struct DropTimes {
    double enterMs = 0;           // XdndEnter written to the arrow's notification
    double dropMs = 0;            // XdndDrop written to the arrow's notification
    bool dataBeforeDrop = false;  // the target asked for the data before XdndDrop
};

// The URIs as a text/uri-list, each line ended by CR LF.
std::string UriList(const std::vector<std::string>& uris);

// The source drops `list` on its target, XdndDrop `hover` after the target accepts; the probe
// must then show `art`. Its notification is the one whose cursor serial the image shown carries,
// read once the drop is finished and no notification has come for 20 ms: the read is a round
// trip, and it is outside the timed span. Nothing, with `why`, when the drop fails, the arrow does
// not change to `art` within 10 s, or it changes before XdndDrop.
std::optional<DropTimes> TimeDrop(DragSource& source, xtest::Probe& probe, const std::string& list,
                                  const cursorart::Art& art, std::chrono::milliseconds hover,
                                  std::string& why);

}  // namespace bench
