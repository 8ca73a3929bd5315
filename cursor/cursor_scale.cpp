#include "cursor_scale.h"

#include <algorithm>

#include "arrow_image.h"

namespace cursor {

namespace {

// The first destination pixel whose source pixel is `source`: ceil(source * side / 32).
int FirstOf(int source, int side) { return (source * side + kArrowSide - 1) / kArrowSide; }

int SourceOf(int destination, int side) { return destination * kArrowSide / side; }

}  // namespace

int ArrowSide(int cursorSize) { return std::clamp(cursorSize, kArrowSide, kLargestArrowSide); }

cursorart::Art ScaleArrow(const cursorart::Art& arrow, int cursorSize) {
    const int side = ArrowSide(cursorSize);
    if (arrow.width() != kArrowSide || arrow.height() != kArrowSide || side == kArrowSide)
        return arrow;
    cursorart::Art scaled;
    scaled.hotX = FirstOf(std::clamp(arrow.hotX, 0, kArrowSide - 1), side);
    scaled.hotY = FirstOf(std::clamp(arrow.hotY, 0, kArrowSide - 1), side);
    scaled.rows.reserve(static_cast<std::size_t>(side));
    for (int y = 0; y < side; ++y) {
        const std::string& source = arrow.rows[static_cast<std::size_t>(SourceOf(y, side))];
        std::string row(static_cast<std::size_t>(side), '.');
        for (int x = 0; x < side; ++x)
            row[static_cast<std::size_t>(x)] = source[static_cast<std::size_t>(SourceOf(x, side))];
        scaled.rows.push_back(std::move(row));
    }
    return scaled;
}

std::vector<std::uint8_t> ScaleArrowShape(std::span<const std::uint8_t> shape, int cursorSize) {
    const std::optional<cursorart::Art> arrow = cursorart::FromShape(shape);
    if (!arrow) return {};
    if (ArrowSide(cursorSize) == kArrowSide) return {shape.begin(), shape.end()};
    return cursorart::ToShape(ScaleArrow(*arrow, cursorSize));
}

}  // namespace cursor
