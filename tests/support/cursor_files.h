// Cursor files of every layout, made from cursor text art: one image or several, bitmaps of 1, 4,
// 8, 24 and 32 bits (colour tables, AND masks, alpha) and PNG images, drawn larger than the art at
// any scale. Made here, so that every test says what it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cursorart.h"

namespace fixtures {

// How an image stores its pixels. The colour images draw black pixels in dark colours and white
// ones in light colours, each from a few; transparent and inverted pixels have an AND bit of 1
// over black and over another colour. Alpha images (Bits32Alpha, Png) draw partly opaque pixels
// on either side of one half, and can show no inverted pixel.
enum class Store { Bits1, Bits4, Bits8, Bits24, Bits32Masked, Bits32Alpha, Png };

std::string StoreName(Store store);

// An image of the art, `side` pixels square: at side / 32 times the art's size when larger, the
// art's top left when smaller; its hot spot where the art's lands.
struct CursorImage {
    Store store = Store::Bits1;
    int side = 32;
};

// One image's bytes as a cursor file holds them: a bitmap (BITMAPINFOHEADER, colour table, XOR
// bitmap, AND mask) or a PNG.
std::vector<std::uint8_t> ImageBytes(const cursorart::Art& art, CursorImage image);

// The hot spot of the art in an image of `side`.
int HotSpotAt(int artHot, int side);

// An image's bytes with the entry a directory gives it.
struct RawImage {
    std::vector<std::uint8_t> bytes;
    int width = 32;  // for the entry only: 256 is written 0
    int height = 32;
    int colours = 0;
    int hotX = 0;
    int hotY = 0;
};

// A cursor file: the directory, then each image in turn.
std::vector<std::uint8_t> CursorFileOf(const std::vector<RawImage>& images);
// A cursor file of the art, one image for each of `images`, in that order.
std::vector<std::uint8_t> CursorFile(const cursorart::Art& art, const std::vector<CursorImage>& images);

// A PNG of the art drawn as the Png store draws it; of any width and height (the art tiled), for
// images larger than cursors are.
std::vector<std::uint8_t> PngOf(const cursorart::Art& art, int width, int height);

// Where entry `index`'s fields and its image lie in a file made here.
std::size_t EntryAt(int index);
std::size_t ImageAt(const std::vector<std::uint8_t>& file, int index);

// Little-endian fields written into a file, to spoil it.
void PutWord(std::vector<std::uint8_t>& file, std::size_t at, unsigned value);
void PutDword(std::vector<std::uint8_t>& file, std::size_t at, std::uint32_t value);

// The art with every inverted pixel black: a picture that alpha images can show.
cursorart::Art WithoutInverted(cursorart::Art art);

// The art as an image of `side` smaller than 32 shows it: its top left, transparent beyond.
cursorart::Art TopLeftOf(const cursorart::Art& art, int side);

}  // namespace fixtures
