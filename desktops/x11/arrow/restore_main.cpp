// moxel-restore DISPLAY INSTANCE: what the guardian becomes when moxel ended with its arrow in
// place. It puts the theme's arrow back, as moxel's own ending would have: unless the arrow in
// place is that of another MOXEL, which runs as the instance now (instance_selection.h).
// INSTANCE is the ended moxel's window, in decimal; 0 for none.
#include <cstdlib>
#include <string>

#include "arrow_replace.h"

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    x11::ArrowReplacer replacer(argv[1]);
    replacer.setInstance(std::strtoul(argv[2], nullptr, 10));
    replacer.restoreOriginal();
    return 0;
}
