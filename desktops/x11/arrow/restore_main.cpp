// moxel-restore DISPLAY: what the guardian becomes when moxel ended with its arrow in place. It
// puts the theme's arrow back, as moxel's own ending would have.
#include <string>

#include "arrow_replace.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    x11::ArrowReplacer(argv[1]).restoreOriginal();
    return 0;
}
