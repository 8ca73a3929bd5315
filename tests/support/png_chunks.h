// PNG files put together chunk by chunk, sound or damaged where a test wants them so.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace fixtures {

using PngBytes = std::vector<std::uint8_t>;

// A chunk: its length, its type (four bytes, whatever they are), its body and its CRC.
PngBytes Chunk(const std::string& type, const PngBytes& body);
// The same with its CRC wrong.
PngBytes CrcSpoiled(PngBytes chunk);
// IHDR of an image without interlace.
PngBytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colour);
// The signature, then the chunks in turn.
PngBytes Png(std::initializer_list<PngBytes> chunks);

// `raw` as one zlib stream.
PngBytes Deflated(const PngBytes& raw);
// The same stopping short of the stream's end, which goes to `rest`: every byte of `raw` is in
// it, but the stream does not end there.
PngBytes Unfinished(const PngBytes& raw, PngBytes& rest);

// Colour types of IHDR.
enum PngColour { kPngGray = 0, kPngRgb = 2, kPngPalette = 3, kPngGrayAlpha = 4, kPngRgba = 6 };

// The smallest image, one opaque black pixel (RGBA): its IHDR, and its row as it inflates.
PngBytes OnePixelIhdr();
inline const PngBytes kOnePixelRow = {0, 0, 0, 0, 255};

// The pixel whose image data is followed by a second IDAT chunk, of one byte and with its CRC
// wrong, and no IEND: the image whole, the rest damaged.
PngBytes OnePixelWithADamagedIdatAfterIt();
// The pixel with a chunk before its image data whose type is not four letters.
PngBytes OnePixelWithAChunkTypeOfOtherThanLetters();

}  // namespace fixtures
