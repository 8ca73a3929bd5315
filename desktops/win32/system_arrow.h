// The arrow between Windows and the program's shape data: the system's arrow as it is read back,
// reduced to the 32 x 32 monochrome arrow by the rule cursor files take too, and shape data made
// into a Windows cursor.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cursorart.h"
#include "native/cursor.h"

namespace win32 {

// The shape data of what Windows keeps of a cursor, reduced to the 32 x 32 arrow; empty when its
// bits do not decode.
std::vector<std::uint8_t> ShapeOfCursor(const native::CursorBits& bits);
// The same at the cursor's own size, every pixel as Windows keeps it.
std::optional<cursorart::Art> ArtOfCursor(const native::CursorBits& bits);

// The system's arrow as the program's shape data: 268 bytes, never empty. When it cannot be
// read, the classic arrow of our own.
std::vector<std::uint8_t> InitialArrow();

// A cursor of the shape, as CreateCursor takes its masks: the same bits, rows top first; a hot
// spot outside it moved to its nearest edge. None for shape data that is not one plane, one bit
// a pixel, or is shorter than its header says.
native::Cursor CursorOfShape(std::span<const std::uint8_t> shape);

}  // namespace win32
