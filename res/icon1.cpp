// The icon ICON_1: MOXEL's arrow over a grid of cells, one cell lit red. 32 x 32 in the
// sixteen colours of the standard palette, one hex digit a pixel (0 black, 1 dark red,
// 4 dark blue, 9 red, E light cyan, F white), top row first.
#include <array>

#include "resources.h"

namespace {

constexpr const char* kRows[32] = {
    "44444444444444444444444444444444",
    "44444444444444444444444444444444",
    "44EEEEFFFFEEEEFFFFEEEEFFFFEEEE44",
    "44EEEEFFFFEEEEFFFFEEEEFFFFEEEE44",
    "44EEEEFFFFEEEEFFFFEEEEFFFFEEEE44",
    "44EEEEF0FFEEEEFFFFEEEEFFFFEEEE44",
    "44FFFFE00EFFFFEEEEFFFFEEEEFFFF44",
    "44FFFFE0F0FFFFEEEEFFFFEEEEFFFF44",
    "44FFFFE0FF0FFFEEEEFFFFEEEEFFFF44",
    "44FFFFE0FFF0FFEEEEFFFFEEEEFFFF44",
    "44EEEEF0FFFF0EFFFFEEEEFFFFEEEE44",
    "44EEEEF0FFFFF0FFFFEEEEFFFFEEEE44",
    "44EEEEF0FFFFFF0FFFEEEEFFFFEEEE44",
    "44EEEEF0FFFFFFF0FFEEEEFFFFEEEE44",
    "44FFFFE0FFFFFFFF0EFFFFEEEEFFFF44",
    "44FFFFE0FFFFFFFFF0FFFFEEEEFFFF44",
    "44FFFFE0FFFFFFFFFF0FFFEEEEFFFF44",
    "44FFFFE0FFFFFF000000FFEEEEFFFF44",
    "44EEEEF0FFF0FF0FFFEEEEFFFFEEEE44",
    "44EEEEF0FF00FFF0FFEEEEFFFFEEEE44",
    "44EEEEF0F0E0FFF0FFEEEEFFFFEEEE44",
    "44EEEEF00FEE0FFF0FEEEEFFFFEEEE44",
    "44FFFFE0EEFF0FFF0EFFF111111FFF44",
    "44FFFFEEEEFFF0FFF0FFF199991FFF44",
    "44FFFFEEEEFFF0FFF0FFF199991FFF44",
    "44FFFFEEEEFFFF000EFFF199991FFF44",
    "44EEEEFFFFEEEEFFFFEEE199991EEE44",
    "44EEEEFFFFEEEEFFFFEEE111111EEE44",
    "44EEEEFFFFEEEEFFFFEEEEFFFFEEEE44",
    "44EEEEFFFFEEEEFFFFEEEEFFFFEEEE44",
    "44444444444444444444444444444444",
    "44444444444444444444444444444444",
};

constexpr BYTE HexDigit(char c) {
    return static_cast<BYTE>(c <= '9' ? c - '0' : c - 'A' + 10);
}

constexpr std::array<BYTE, 32 * 32> Pixels() {
    std::array<BYTE, 32 * 32> pixels{};
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) pixels[y * 32 + x] = HexDigit(kRows[y][x]);
    return pixels;
}

constexpr std::array<BYTE, 32 * 32> kPixels = Pixels();
const layer::IconResource kIcon1{"ICON_1", 32, 32, kPixels};

// Built into the program, as the resource compiler once bound it to the executable.
[[maybe_unused]] const bool kRegistered = (layer::RegisterIconResource(kIcon1), true);

}  // namespace
