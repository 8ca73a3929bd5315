/*
 * Builds the bytes of an Xcursor file from frames in memory, and reads the nominal sizes out of an
 * existing one. Writing runs over the frames twice: first for the table of contents, whose
 * positions are computed ahead, then for the chunks themselves. Both passes must agree on order
 * and chunk size, or the table points to the wrong bytes. Reading looks at the header and the
 * table only, never at the pixels.
 */
#include "xcursor_file.h"

#include <algorithm>

namespace wayland {

namespace {

constexpr std::uint32_t kFileMagic = 0x72756358;  // "Xcur"
constexpr std::uint32_t kFileHeaderBytes = 16;
constexpr std::uint32_t kFileVersion = 0x10000;
constexpr std::uint32_t kTocEntryBytes = 12;
constexpr std::uint32_t kImageType = 0xfffd0002;
constexpr std::uint32_t kImageHeaderBytes = 36;
constexpr std::uint32_t kImageVersion = 1;
constexpr std::uint32_t kMaxSide = 0x7fff;

// A file lists at most this many chunks: the largest themes have a few hundred frames.
constexpr std::uint32_t kMostTocEntries = 4096;

std::uint32_t Get(std::span<const std::uint8_t> bytes, std::size_t at) {
    // Put together byte by byte, so neither the host's order nor alignment matters: 58 63 75 72
    // gives 0x72756358. There is no bounds check; the caller makes sure that four bytes follow
    // `at`.
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

void Put(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

bool Writable(const CursorFrame& frame) {
    // The hot spot counts from 0, so a frame 32 wide allows xhot 0 to 31.
    return frame.width > 0 && frame.height > 0 && frame.width <= kMaxSide &&
           frame.height <= kMaxSide && frame.xhot < frame.width && frame.yhot < frame.height &&
           frame.argb.size() == std::size_t{frame.width} * frame.height;
}

}  // namespace

std::vector<std::uint8_t> XcursorFileBytes(std::span<const CursorFrame> frames) {
    if (frames.empty()) return {};
    // One bad frame refuses the whole file, before any byte is written.
    for (const CursorFrame& frame : frames)
        if (!Writable(frame)) return {};
    const auto count = static_cast<std::uint32_t>(frames.size());
    std::vector<std::uint8_t> out;
    Put(out, kFileMagic);
    Put(out, kFileHeaderBytes);
    Put(out, kFileVersion);
    Put(out, count);
    // Each chunk's place follows from the sizes of those before it.
    std::uint32_t position = kFileHeaderBytes + count * kTocEntryBytes;
    for (const CursorFrame& frame : frames) {
        Put(out, kImageType);
        Put(out, frame.nominalSize);
        Put(out, position);
        // For two frames of 24x24 the first chunk starts at 16 + 2 * 12 = 40 and takes 36 + 4 * 24
        // * 24 = 2340 bytes, so the second starts at 2380.
        position += kImageHeaderBytes + 4 * frame.width * frame.height;
    }
    for (const CursorFrame& frame : frames) {
        Put(out, kImageHeaderBytes);
        Put(out, kImageType);
        // Type and nominal size repeat the chunk's table entry and must match it, since readers
        // compare the two.
        Put(out, frame.nominalSize);
        Put(out, kImageVersion);
        Put(out, frame.width);
        Put(out, frame.height);
        Put(out, frame.xhot);
        Put(out, frame.yhot);
        Put(out, 0);  // delay: one still image
        for (std::uint32_t pixel : frame.argb) Put(out, pixel);
    }
    return out;
}

std::vector<std::uint32_t> XcursorFileSizes(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < kFileHeaderBytes || Get(bytes, 0) != kFileMagic) return {};
    const std::uint32_t header = Get(bytes, 4), count = Get(bytes, 12);
    // A header longer than 16 bytes is accepted, and the table then starts after it. The table has
    // to fit in the bytes before the loop calls Get on its entries.
    if (header < kFileHeaderBytes || count > kMostTocEntries ||
        bytes.size() < std::size_t{header} + std::size_t{count} * kTocEntryBytes)
        return {};
    std::vector<std::uint32_t> sizes;
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t entry = header + std::size_t{i} * kTocEntryBytes;
        if (Get(bytes, entry) == kImageType) sizes.push_back(Get(bytes, entry + 4));
    }
    std::sort(sizes.begin(), sizes.end());
    // unique drops only equal neighbours, hence the sort first. An animated cursor lists a size
    // once a frame: 48, 24, 24 becomes 24, 48.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

}  // namespace wayland
