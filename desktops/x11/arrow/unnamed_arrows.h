// Arrows with no name in the server, which no change by name can reach: a window manager that
// loads its cursors through libxcb-cursor (i3) sets such an arrow on its frames and its bar, and
// every window without a cursor of its own inside them shows it.
//
// Such a cursor is reached by its id (XFixesChangeCursor), and its id is found from what shows:
// when it comes into view, the cursors of the clients whose windows lie under the pointer are
// each shown in turn through a pointer grab of ours on the window the pointer is in (so that no
// window is told of crossings, and the pointer's own events wait), and the one whose serial is
// the one in view is it. Nothing of another client changes in the finding: not a cursor, not a
// name. The cursor found then takes a source of the generation's, which stands for it alone, so
// that each later change, and the restore, reach it (and every window showing it) through that
// source. What it showed is kept with it: a restore puts that image back, as it was, whatever
// theme the session has since, since its client took it from no theme by name.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include <X11/Xlib.h>

#include "xhandles.h"

namespace x11 {

// On a generation's mark: CARDINAL/32, each arrow the generation reached, one after another: its
// source, then the width, height, hot spot x and y of what it showed before, then its pixels
// (ARGB, rows top first).
inline constexpr const char* kReachedProperty = "_MOXEL_REACHED";

// At most so many a generation, and each image at most so large: enough for any desktop.
inline constexpr std::size_t kMostReached = 32;
inline constexpr unsigned kLargestReached = 256;

struct ReachedArrow {
    Cursor source = None;           // the generation's, in the cursor's place
    XcursorImageHandle original;    // what it showed before
};

std::vector<unsigned long> EncodeReached(std::span<const ReachedArrow> reached);
// Every whole record of a property, up to kMostReached; a record with an image out of bounds
// ends the reading.
std::vector<ReachedArrow> DecodeReached(std::span<const unsigned long> items);

// The image of the cursor in view now, if it has no name and its serial is `serial`.
XcursorImageHandle UnnamedCursorShown(Display* display, unsigned long serial);

// What finding the cursor in view came to.
enum class FindOutcome {
    Found,     // it is `found`
    NotFound,  // no client's cursor that could be had by id is the one in view
    Busy,      // the pointer is grabbed by another client: asked again later, it may be had
};

// The id of a cursor, not of the client whose ids begin at `ownBase` (under `ownMask`), that is
// the one in view with `serial`. Call it under a grab of the server, so that nothing else changes
// meanwhile; errors are caught here.
FindOutcome FindCursorShown(Display* display, unsigned long serial, unsigned long ownBase,
                            Cursor& found);

// The base and mask of the ids of the client that made `resource` (X-Resource); nothing when it
// cannot be told.
std::optional<std::pair<unsigned long, unsigned long>> ClientIdsOf(Display* display,
                                                                    unsigned long resource);

}  // namespace x11
