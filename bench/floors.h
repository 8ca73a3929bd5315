// What the start-up and memory targets are up against: programs that do less than moxel, timed
// and read as moxel is, beside it. `moxel --help` (its loader and libraries, no X), a program of
// libc alone, a bare Xlib window and a bare FLTK window; and under the drop, a stand-in target
// (drop_floor.h).
#pragma once

#include <string>
#include <vector>

#include "stats.h"

namespace bench {

struct Floors {
    Spread moxelHelpExit;    // `moxel --help`, spawn to exit
    Spread libcExit;         // a program of libc alone, spawn to exit
    Spread xlibMapped;       // a bare Xlib 32 x 32 window, spawn to mapped
    Spread fltkMapped;       // a bare FLTK 1.3 32 x 32 window, spawn to mapped
    Spread xlibRss, xlibDirty, fltkRss, fltkDirty;  // KiB, at rest with their window mapped
    // A stand-in target doing only a drop's change, message written to the arrow notified: one
    // cursor named left_ptr, and five as moxel makes them.
    Spread dropOneCursor, dropFiveCursors;
};

// The floor programs, where they were built.
struct FloorPrograms {
    std::string moxel, libcOnly, xlibWindow, fltkWindow;
};

class MapWatch;

// Each program run once on `display`, in turn; the times kept when `counted`. False, with `why`,
// when one did not start, end or map within a few seconds.
class FloorRuns {
public:
    explicit FloorRuns(FloorPrograms programs) : programs_(std::move(programs)) {}
    bool runOnce(MapWatch& maps, const std::string& display, bool counted, std::string& why);
    // The two windowed programs started `starts` times each, their memory read at rest.
    bool readMemory(MapWatch& maps, const std::string& display, int starts, std::string& why);
    void summarize(Floors& out) const;

private:
    FloorPrograms programs_;
    std::vector<double> help_, libc_, xlib_, fltk_, xlibRss_, xlibDirty_, fltkRss_, fltkDirty_;
};

}  // namespace bench
