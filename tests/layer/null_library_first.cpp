// NULL stays usable for a handle when the C library's headers come before the layer's. Checked
// by the compiler alone: this file compiles or the tests do not build.
#include <cstdio>
#include <cstring>

#include "win16.h"

static_assert([] {
    HMENU hmenu = NULL;
    char* psz = NULL;
    return hmenu == 0 && !(hmenu != NULL) && psz == nullptr;
}());
