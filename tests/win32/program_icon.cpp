/*
 * Looks up ICON_1 in the layer's resources and turns each pixel's index, its low four bits, into a
 * colour.
 */
#include "program_icon.h"

#include "resource_table.h"

namespace program_icon {

std::vector<std::uint32_t> Icon1Rgb() {
    const layer::IconResource* icon = layer::IconOf(layer::FindIconResource("ICON_1"));
    std::vector<std::uint32_t> rgb;
    if (icon == nullptr) return rgb;
    for (const BYTE index : icon->pixels) rgb.push_back(layer::kStandardColours[index & 0x0F]);
    return rgb;
}

}  // namespace program_icon
