/*
 * Checks a machine's description before anything is built on it, and works out how long its
 * arrow's shape data must be from the data's own header.
 */
#include "machine.h"

#include "cursorlayout.h"

namespace layer {

namespace {
// Reads a 16-bit value, low byte first, without a bounds check; the caller makes sure the header
// is there.
unsigned Word(std::span<const BYTE> shape, std::size_t at) {
    return static_cast<unsigned>(shape[at] | (shape[at + 1] << 8));
}
}  // namespace

// 3 and 10 give 0x05000A03: major in the lowest byte, minor above it.
DWORD VersionWord(int major, int minor) {
    return 0x05000000u | static_cast<DWORD>((minor & 0xFF) << 8) | static_cast<DWORD>(major & 0xFF);
}

std::size_t ArrowShapeLength(std::span<const BYTE> shape) {
    if (shape.size() < CS_HEADERSIZE) return 0;
    const unsigned width = Word(shape, CS_CX), height = Word(shape, CS_CY);
    const std::size_t rowBytes = Word(shape, CS_WIDTHBYTES);
    const std::size_t colourBits = std::size_t{shape[CS_PLANES]} * shape[CS_BITSPIXEL];
    // A row must hold at least one bit for each pixel of the width. With 4 bytes a row, 32 rows, 1
    // plane and 1 bit, each mask takes 128 bytes.
    if (width == 0 || height == 0 || colourBits == 0 || rowBytes * 8 < width) return 0;
    const std::size_t andMask = rowBytes * height;
    return CS_HEADERSIZE + andMask + andMask * colourBits;
}

std::string MachineProblem(const Machine& machine) {
    if (machine.localHeapBytes > kLargestLocalHeap)
        return "the local heap is " + std::to_string(machine.localHeapBytes) +
               " bytes; near offsets reach " + std::to_string(kLargestLocalHeap) + " at most";
    const std::size_t wanted = ArrowShapeLength(machine.arrowShape);
    if (wanted == 0)
        return "the system arrow's shape data has no valid header (" +
               std::to_string(machine.arrowShape.size()) + " bytes)";
    if (machine.arrowShape.size() != wanted)
        return "the system arrow's shape data is " + std::to_string(machine.arrowShape.size()) +
               " bytes long, but its header describes " + std::to_string(wanted);
    return {};
}

}  // namespace layer
