// NULL stays usable for a handle when the C library's headers come after the layer's, which
// bring the compiler's own NULL back. Checked by the compiler alone: this file compiles or the
// tests do not build.
#include "win16.h"

#include <cstdio>
#include <cstring>

static_assert([] {
    HWND hwnd = NULL;
    LPBYTE lp = NULL;
    return hwnd == 0 && hwnd == NULL && lp == nullptr;
}());
