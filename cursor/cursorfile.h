// Cursor files (.CUR) of any layout: the directory read and checked, the image that best serves
// the 32 x 32 arrow chosen, decoded and reduced. Every size and offset in a file is checked
// before it is followed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "arrow_image.h"
#include "cursorart.h"
#include "image_info.h"

namespace cursor {

// What MOXEL takes: a file of at least the classic prefix, and no longer than any cursor is (the
// largest, 256 x 256 at 32 bits a pixel with its mask, takes some 270 KB).
inline constexpr std::size_t kShortestFile = 326;
inline constexpr std::size_t kLongestFile = 1024 * 1024;

// True when a file of `length` bytes can be one MOXEL takes, whatever it holds: from kShortestFile
// to kLongestFile. The one rule of length, for every layout: any other file is refused by its
// length alone, unread.
bool IsCursorFileLength(std::uintmax_t length);

// One image of the directory, as its entry and its own header say.
struct Entry {
    std::size_t offset = 0;  // of the image's bytes in the file
    std::size_t bytes = 0;
    int hotX = 0;
    int hotY = 0;
    bool png = false;
    ImageInfo info;  // from the image's header, which counts over the entry's sizes
};

// The entries of a cursor file; nothing, with `error`, when it is no cursor file: its reserved
// and type fields are not 0 and 2, it has no image, an image lies outside the file or over its
// directory, or an image's header is none a cursor has.
std::optional<std::vector<Entry>> ReadDirectory(std::span<const std::uint8_t> file,
                                                std::string& error);

// The index of the entry that best serves a 32 x 32 arrow: one of 32 x 32 if there is one, else
// the nearest larger (by its longer side), else the largest. Among equals, the one of fewest bits
// a pixel (a 1-bit image is drawn for a monochrome screen, which the arrow is), then the first.
// `entries` must not be empty.
std::size_t ChooseImage(std::span<const Entry> entries);

// The chosen image decoded, with its entry's hot spot.
std::optional<Image> DecodeImage(std::span<const std::uint8_t> file, const Entry& entry,
                                 std::string& error);

// The arrow of a cursor file's best image, reduced, whatever the file's length; nothing, with
// `error`, when it is no cursor file or that image does not decode.
std::optional<cursorart::Art> ArrowOfBestImage(std::span<const std::uint8_t> file,
                                               std::string& error);

// The arrow a cursor file makes: a classic file's prefix as the program converts it, any other
// file's best image, reduced. Nothing, with `error`, for a file
// shorter than kShortestFile or longer than kLongestFile, or one that is no cursor file.
std::optional<cursorart::Art> ArrowOfCursorFile(std::span<const std::uint8_t> file,
                                                std::string& error);

// The arrow a PNG image makes, its hot spot given in the image's pixels.
std::optional<cursorart::Art> ArrowOfPng(std::span<const std::uint8_t> png, int hotX, int hotY,
                                         std::string& error);

// True when the first kShortestFile bytes are a cursor file's header saying one 32 x 32 image of
// 1 bit, uncompressed, its bitmap right after the directory: the file whose prefix is converted
// into the arrow as it stands.
bool IsClassic(std::span<const std::uint8_t> prefix);

// True when a pixel of the art shows: black, white or inverted.
bool HasVisiblePixel(const cursorart::Art& art);

}  // namespace cursor
