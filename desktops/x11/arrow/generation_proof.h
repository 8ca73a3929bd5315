// Whether a window is the mark of a generation of the arrow, proven well enough to end its client.
//
// Any client can set any property on any window, so a mark's own property proves nothing: another
// client may have written it on a window of its own, or of a third client's. X-Resource shows what
// the window's client holds. A generation holds its mark, an unmapped 1 x 1 InputOnly window, the
// cursors it put in place, and what every connection of it may hold (the screens' graphics
// contexts, the cursor font, selections of events); a client that holds anything else, or another
// window, is not one, and is never ended on the strength of its mark. Without X-Resource nothing
// is proven.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

// `mark` carries `property` with its own id, and its client is a generation's as above. Errors
// are caught here: the window may be gone. Ask it under a grab of the server, so that the client
// cannot change between the proof and what is done with it.
bool IsProvenGeneration(Display* display, Window mark, Atom property);

}  // namespace x11
