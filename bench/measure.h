// The benchmark's measurements, each on the one private X server, with one probe for all.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "drop_floor.h"
#include "floors.h"
#include "map_watch.h"
#include "probe.h"
#include "results.h"
#include "xserver.h"

namespace bench {

// The server, the clients that watch it, and the arrow as it was before any moxel ran.
struct Desk {
    xtest::XServer server;
    std::unique_ptr<xtest::Probe> probe;
    std::unique_ptr<MapWatch> maps;
    std::optional<xtest::CursorImage> original;
    int drops = 0;  // made so far, on any moxel
    std::string error;

    Desk();
    bool ok() const { return error.empty(); }
};

// Each fills its part of `r`; false, with `why`, when something it needs did not happen.
// moxel started `r.runs` times, after one start that is not counted: spawn to its icon mapped;
// the memory of the first few at rest after a drop, and of their guardians. With `floors`, each
// start is followed by one run of each floor program, and their memory is read after.
bool MeasureStarts(Desk& desk, Results& r, std::string& why, FloorRuns* floors = nullptr);
// One moxel given drops: one URI, then many, then with other clients connected. With
// `dropFloor`, each drop after the hover is followed by one change of each kind by the stand-in.
bool MeasureDrops(Desk& desk, Results& r, std::string& why, DropFloor* dropFloor = nullptr);
// One moxel through the counting proxy: round trips at its start and per drop.
bool CountRoundTrips(Desk& desk, Results& r, std::string& why);
// xsetroot setting the root's cursor from the same samples, timed and its memory read.
bool MeasureXsetroot(Desk& desk, Results& r, std::string& why);

}  // namespace bench
