// The arrow of every client of an X server replaced at once, by name, and the theme's put back.
//
// A replacer is one generation: a connection of its own, kept for the replacer's life, whose
// close-down mode becomes RetainPermanent at its first change, so that the cursors it puts in
// place outlive it (and MOXEL). The root window's kRetainedProperty names the retained
// generation; the first change of a new one kills the one before only after it has taken its
// place, so at most one is retained and no client's cursor refers to a freed source. It reads
// what the root names, and ends that client, under a grab of the server, and only when X-Resource
// proves the client a generation (generation_proof.h): any client can write the property. Each change
// after it makes new cursors and frees the ones before on the same connection, once the new ones
// are surely in place; it waits for no reply (see send()).
//
// Each generation also sets every screen's root window's cursor (see root_cursor.h), which most
// windows show: to the new arrow; on a restore, to the theme's arrow where a window manager runs
// on that screen (it is what window managers set there) and to the server's own where none does.
// It sets the pointer devices' cursors of a root too when a window manager runs on its screen, or
// when the root has them already (kRootDevicesProperty on the generation before), and then says so
// on its own mark.
//
// An arrow with no name, which no change by name reaches, is reached by its id once it has come
// into view (reach(), unnamed_arrows.h); each later change of the generation, and of the next,
// takes it along through the source that stands for it, and a restore puts back what it showed.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <X11/Xlib.h>

#include "arrow_shape.h"
#include "root_cursor.h"
#include "server_process.h"

namespace x11 {

// On the root window: CARDINAL/32, a window of the retained generation. That window carries the
// same property holding its own id, which tells it from a window that got the id later; what
// proves its client a generation is generation_proof.h.
inline constexpr const char* kRetainedProperty = "_MOXEL_RETAINED";

// On a generation's mark: CARDINAL/32, the screens (ScreenSet) whose roots have cursors for their
// pointer devices, which every generation from then on sets, since none can be taken off.
inline constexpr const char* kRootDevicesProperty = "_MOXEL_ROOT_DEVICES";

// The server changes cursors by name: it has XFixes 2 or later.
bool CanChangeArrow(Display* display);

// What one generation did to the arrow.
enum class ArrowChange {
    Made,       // every cursor known by the arrow's names is the new one
    NotMade,    // nothing changed: the arrow is as it was
    Uncertain,  // it failed once the changes had begun: some cursors may be the new one
    Pending,    // sent, not yet known: settled() tells
    LeftAlone,  // a restore found in place the arrow of the MOXEL that runs as the instance
};

enum class ReachOutcome { Reached, Unreachable, Busy, NotNow };

// What a generation of ours put in place: the mark that names it on the root window, the cursor
// that stands for each of kArrowNames (in that order), and the image they all show.
struct ArrowInPlace {
    Window mark = None;
    std::array<Cursor, std::size(kArrowNames)> cursors{};
    unsigned width = 0, height = 0, xhot = 0, yhot = 0;
    std::vector<std::uint32_t> argb;  // row-major, top row first, as XFixes reads it
};

class ArrowReplacer {
public:
    // An empty name is the display in DISPLAY. With a server, a connection that reaches another
    // (one that has taken the display's name since that server ended) is not used: nothing is
    // made there.
    explicit ArrowReplacer(std::string displayName, std::optional<ServerProcess> server = {});
    ~ArrowReplacer();
    ArrowReplacer(const ArrowReplacer&) = delete;
    ArrowReplacer& operator=(const ArrowReplacer&) = delete;

    // Opens the connection and learns what changes need (the window manager, the pointers, the
    // cursor format), so that changes after the first ask the server nothing; the first reads
    // the generation before, under its grab. False when the server cannot be reached or lacks
    // XFixes 2. Changes do it themselves when it is not done.
    bool prepare();

    // The connection's descriptor, readable when the server has told something settled() reads;
    // -1 while there is no connection.
    int fd() const;

    // As apply(), without waiting for the server: NotMade when nothing could be sent, otherwise
    // Pending, and the cursors are the ones in place (inPlace()) until settled() says otherwise.
    // The shape is the program's, which is shown at the cursor size (setCursorSize).
    ArrowChange send(std::span<const std::uint8_t> shape);

    // The size of the session's cursors, in pixels, at which each shape is shown from now on,
    // scaled by whole pixels (cursor_scale.h); until it is set, the shape's own. True when the
    // arrow's side changes with it: an arrow in place is then renewed at the new size by renew().
    bool setCursorSize(int size);

    // What the server has told so far, read without waiting: the outcome of the changes sent
    // (Made or Uncertain) once the last of them is done, and nothing until then or when none is
    // pending. Uncertain too when the connection is lost with a change pending. Call it whenever
    // fd() is readable: it reads all that came.
    std::optional<ArrowChange> settled();
    // Changes were sent whose outcome settled() has not told yet.
    bool pending() const;

    // Puts the shape in place of every cursor the server knows by one of kArrowNames, for every
    // client, at once. NotMade when the server cannot be reached (or lacks XFixes 2) or the shape
    // is not one the cursor can show (see ShapeToImage).
    ArrowChange apply(std::span<const std::uint8_t> shape);

    // The shape in place (inPlace()) sent again, in new sources, as send() sends a shape, at the
    // cursor size now: for when another client has changed what our sources stand for (GDK does,
    // on a theme change, with the cursors it loaded by name, which ours had replaced), and for a
    // new cursor size. NotMade when none is in place.
    ArrowChange renew();

    // The arrow with no name in view now, whose serial is `serial` and whose image another client
    // set (unnamed_arrows.h), takes the arrow in place, at once, and is put back with the rest.
    // NotNow while no change of ours is in place and settled; Busy when another client holds the
    // pointer, which the finding needs for a moment.
    ReachOutcome reach(unsigned long serial);

    // Puts the theme's own cursors back under each name, exactly as a client loading that name
    // gets them (all the frames the theme has at the size the session has now, see
    // session_theme.h), and each arrow with no name reached what it showed before. A name the theme lacks gets
    // left_ptr's; with no theme at all, the cursor font's left_ptr. NotMade when the server cannot
    // be reached. LeftAlone, with nothing done, when the generation in place is the arrow of the
    // MOXEL that runs as the instance and is not the one this replacer works for: it is that
    // MOXEL's to put back (instance_selection.h).
    ArrowChange restoreOriginal();

    // The window of the MOXEL this replacer works for (instance.h), which its generations name,
    // and which a restore takes for its own; None, as at the start, for none.
    void setInstance(unsigned long window);

    // The cursors of ours in place, as the last apply made them; nothing once the theme's are
    // back, or when the last change was not surely made.
    const std::optional<ArrowInPlace>& inPlace() const { return inPlace_; }

private:
    struct Connection;
    ArrowChange sendShape();
    ArrowChange sendImage(const XcursorImage& image);
    ArrowChange settle();
    Connection* connection();
    Connection* liveConnection();

    std::string displayName_;
    std::optional<ServerProcess> server_;
    Window instance_ = None;
    std::unique_ptr<Connection> connection_;
    std::optional<ArrowInPlace> inPlace_;
    std::vector<std::uint8_t> shape_;  // the program's, as the last send() was given it
    int cursorSize_ = 0;
};

// The id kRetainedProperty holds on the root window: the retained generation's window, unless
// someone else wrote it. None when it holds none.
Window RetainedGeneration(Display* display);

// The root names `mark` as the retained generation, and the mark is still there: the
// generation's cursors are the ones in place, and no one has freed them.
bool GenerationInPlace(Display* display, Window mark);

// The screens whose roots' pointer devices have cursors that generations set: a window manager
// runs there, or the mark says so.
ScreenSet RootsWithDeviceCursors(Display* display, Window mark);
// The mark says so of `roots` from now on.
void NoteRootDeviceCursors(Display* display, Window mark, ScreenSet roots);

}  // namespace x11
