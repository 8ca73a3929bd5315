// The arrow of every client of an X server replaced at once, by name, and the theme's put back.
//
// Each apply or restore is one generation: a connection of its own whose close-down mode is
// RetainPermanent, so that the cursors it puts in place outlive it (and MOXEL). The root window's
// kRetainedProperty names the retained generation; a new one kills the one before only after it
// has taken its place, so at most one is retained and no client's cursor refers to a freed source.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include <X11/Xlib.h>

namespace x11 {

// On the root window: CARDINAL/32, a window of the retained generation. That window carries the
// same property holding its own id, so that an id reused by another client is never killed.
inline constexpr const char* kRetainedProperty = "_MOXEL_RETAINED";

// The server changes cursors by name: it has XFixes 2 or later.
bool CanChangeArrow(Display* display);

// What one generation did to the arrow.
enum class ArrowChange {
    Made,       // every cursor known by the arrow's names is the new one
    NotMade,    // nothing changed: the arrow is as it was
    Uncertain,  // it failed once the changes had begun: some cursors may be the new one
};

class ArrowReplacer {
public:
    // An empty name is the display in DISPLAY.
    explicit ArrowReplacer(std::string displayName);

    // Puts the shape in place of every cursor the server knows by one of kArrowNames, for every
    // client, at once. NotMade when the server cannot be reached (or lacks XFixes 2) or the shape
    // is not one the cursor can show (see ShapeToImage).
    ArrowChange apply(std::span<const std::uint8_t> shape);

    // Puts the theme's own cursors back under each name, exactly as a client loading that name
    // gets them (all the frames the theme has at the configured size). A name the theme lacks gets
    // left_ptr's; with no theme at all, the cursor font's left_ptr. NotMade when the server cannot
    // be reached.
    ArrowChange restoreOriginal();

private:
    std::string displayName_;
};

// The id kRetainedProperty holds on the root window: the retained generation's window, unless
// someone else wrote it. None when it holds none.
Window RetainedGeneration(Display* display);

}  // namespace x11
