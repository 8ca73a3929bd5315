// What an image's own header says of it, read without decoding the image.
#pragma once

namespace cursor {

// Cursors are at most 256 pixels a side.
inline constexpr int kLargestSide = 256;

struct ImageInfo {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
};

}  // namespace cursor
