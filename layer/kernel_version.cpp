// KERNEL: the version.
#include "system.h"

// Low word: major version in the low byte, minor in the high byte; the high word is DOS's.
DWORD WINAPI GetVersion(void) { return layer::Sys().machine().version; }
