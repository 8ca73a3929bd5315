// X errors told on stderr and otherwise ignored, instead of Xlib's default of ending the process:
// a client that goes away while we still speak to it (a drag source, say) costs one line.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace x11 {

// Becomes the process's X error handler; `program` heads each line. Each kind of error (its code
// and the request that met it, major and minor) is told once, the first time, as
//   PROGRAM: X error BadWindow (request X_SendEvent) ignored
// and never again, however often it comes back: a peer that keeps failing cannot flood stderr.
// Traps (xerror_trap.h) still catch their own connection's errors first.
void ReportXErrors(const char* program);

// The line told for `error`, without its newline.
std::string XErrorLine(Display* display, const XErrorEvent& error, const char* program);

}  // namespace x11
