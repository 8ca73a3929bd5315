/*
 * Draws the system arrow at a chosen size by copying the classic art onto a blank canvas and
 * converting that to shape data.
 */
#include "simarrow.h"

#include <algorithm>

#include "cursorart.h"
#include "cursorlayout.h"
#include "machine.h"

namespace sim {

std::vector<BYTE> DrawArrow(int width, int height, BYTE planes, BYTE bitsPixel) {
    const cursorart::Art classic = cursorart::ClassicArrow();
    const auto kept = static_cast<std::size_t>(std::min(width, classic.width()));
    cursorart::Art art;
    for (int y = 0; y < height; ++y) {
        std::string row(static_cast<std::size_t>(width), '.');
        // Replaces as many characters as it copies, so the row stays `width` long; a smaller
        // canvas crops the art.
        if (y < classic.height()) row.replace(0, kept, classic.rows[y], 0, kept);
        art.rows.push_back(row);
    }
    std::vector<BYTE> shape = cursorart::ToShape(art);
    shape[CS_PLANES] = planes;
    shape[CS_BITSPIXEL] = bitsPixel;
    // The length is worked out from the header, so the planes and bits per pixel must be stored
    // first.
    shape.resize(layer::ArrowShapeLength(shape));  // a colour XOR mask, blank past the first plane
    return shape;
}

}  // namespace sim
