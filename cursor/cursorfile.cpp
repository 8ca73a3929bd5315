#include "cursorfile.h"

#include <algorithm>
#include <tuple>

#include "cursorlayout.h"
#include "dib.h"
#include "le_bytes.h"
#include "png_image.h"

namespace cursor {

namespace {

std::string ImageName(std::size_t index) { return "image " + std::to_string(index + 1) + ": "; }

std::optional<Entry> ReadEntry(std::span<const std::uint8_t> file, std::size_t index,
                               std::size_t directoryEnd, std::string& error) {
    // The CUR_ constants give the first entry's fields, so a later entry is reached by whole entry
    // sizes: the second one's offset field lies at 18 + 16 = 34.
    const std::size_t at = index * CUR_ENTRYSIZE;
    Entry entry;
    entry.hotX = static_cast<int>(Word(file, CUR_HOTSPOTX + at));
    entry.hotY = static_cast<int>(Word(file, CUR_HOTSPOTY + at));
    entry.bytes = Dword(file, CUR_IMAGESIZE + at);
    entry.offset = Dword(file, CUR_IMAGEOFFSET + at);
    if (entry.offset < directoryEnd) {
        error = ImageName(index) + "it lies over the directory, at " + std::to_string(entry.offset);
        return std::nullopt;
    }
    // The offset is compared first so that the subtraction cannot wrap below zero; adding offset
    // and length instead could overflow where std::size_t has 32 bits.
    if (entry.offset > file.size() || entry.bytes > file.size() - entry.offset) {
        error = ImageName(index) + "its " + std::to_string(entry.bytes) + " bytes at " +
                std::to_string(entry.offset) + " lie outside the file of " +
                std::to_string(file.size());
        return std::nullopt;
    }
    const auto bytes = file.subspan(entry.offset, entry.bytes);
    // The entry has no field for the format, so the PNG signature decides; DecodeImage later
    // follows this flag without looking again.
    entry.png = IsPng(bytes);
    auto info = entry.png ? PngInfo(bytes, error) : DibInfo(bytes, error);
    if (!info) {
        error = ImageName(index) + error;
        return std::nullopt;
    }
    entry.info = *info;
    return entry;
}

// Ordered as ChooseImage prefers: smaller is better.
auto Rank(const Entry& entry) {
    // Tuples compare from the left, so the kind outweighs nearness and nearness outweighs depth.
    // Sizes 48 and 64 give (1, 48) and (1, 64), so 48 wins; 16 and 24 give (2, -16) and (2, -24),
    // so 24 wins.
    const int longest = std::max(entry.info.width, entry.info.height);
    const bool exact = entry.info.width == kArrowSide && entry.info.height == kArrowSide;
    const int kind = exact ? 0 : longest > kArrowSide ? 1 : 2;
    // Of the larger images the one whose longer side is least, of the smaller the largest.
    const int nearness = kind == 1 ? longest : -longest;
    return std::make_tuple(kind, nearness, entry.info.bitsPerPixel);
}

}  // namespace

std::optional<std::vector<Entry>> ReadDirectory(std::span<const std::uint8_t> file,
                                                std::string& error) {
    // Word does no bounds check of its own, so the six header bytes must be there before the first
    // field is read.
    if (file.size() < CUR_ENTRIES) {
        error = "the file is too short for a cursor file's header";
        return std::nullopt;
    }
    const unsigned reserved = Word(file, CUR_RESERVED), type = Word(file, CUR_TYPE);
    if (reserved != 0 || type != 2) {
        error = "the header says reserved " + std::to_string(reserved) + ", type " +
                std::to_string(type) + "; a cursor file says 0 and 2";
        return std::nullopt;
    }
    const std::size_t count = Word(file, CUR_COUNT);
    if (count == 0) {
        error = "the cursor file holds no image";
        return std::nullopt;
    }
    // The count is a 16-bit field, so this stays small. Two images end the directory at 6 + 2 * 16
    // = 38, the lowest offset an image may then have.
    const std::size_t directoryEnd = CUR_ENTRIES + count * CUR_ENTRYSIZE;
    if (directoryEnd > file.size()) {
        error = "the directory of " + std::to_string(count) + " images is longer than the file";
        return std::nullopt;
    }
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        auto entry = ReadEntry(file, i, directoryEnd, error);
        // One bad entry refuses the whole file, even if another image in it would have served.
        if (!entry) return std::nullopt;
        entries.push_back(*entry);
    }
    return entries;
}

std::size_t ChooseImage(std::span<const Entry> entries) {
    std::size_t best = 0;
    // The strict comparison keeps the earlier entry when two rank the same.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (Rank(entries[i]) < Rank(entries[best])) best = i;
    return best;
}

std::optional<Image> DecodeImage(std::span<const std::uint8_t> file, const Entry& entry,
                                 std::string& error) {
    // Repeats ReadEntry's bounds check because this function can be called with an entry that was
    // not read from this `file`.
    if (entry.offset > file.size() || entry.bytes > file.size() - entry.offset) {
        error = "the image lies outside the file";
        return std::nullopt;
    }
    const auto bytes = file.subspan(entry.offset, entry.bytes);
    auto image = entry.png ? DecodePng(bytes, error) : DecodeDib(bytes, error);
    if (!image) return std::nullopt;
    // The hot spot is in the directory entry and not in the image's own bytes, so it is put in
    // after decoding and before ReduceToArrow sees the image.
    image->hotX = entry.hotX;
    image->hotY = entry.hotY;
    return image;
}

bool IsCursorFileLength(std::uintmax_t length) {
    return length >= kShortestFile && length <= kLongestFile;
}

std::optional<cursorart::Art> ArrowOfCursorFile(std::span<const std::uint8_t> file,
                                                std::string& error) {
    if (!IsCursorFileLength(file.size())) {
        error = "the file is " + std::to_string(file.size()) + " bytes; " +
                (file.size() < kShortestFile
                     ? "MOXEL takes cursor files of " + std::to_string(kShortestFile) + " bytes or more"
                     : std::string("no cursor file is longer than 1 MiB"));
        return std::nullopt;
    }
    // The classic file is converted as it stands, whatever its colour table says.
    if (IsClassic(file)) return cursorart::FromCurFile(file);
    return ArrowOfBestImage(file, error);
}

std::optional<cursorart::Art> ArrowOfBestImage(std::span<const std::uint8_t> file,
                                               std::string& error) {
    // Success here means at least one entry, which ChooseImage requires.
    auto entries = ReadDirectory(file, error);
    if (!entries) return std::nullopt;
    const std::size_t chosen = ChooseImage(*entries);
    auto image = DecodeImage(file, (*entries)[chosen], error);
    if (!image) {
        error = ImageName(chosen) + error;
        return std::nullopt;
    }
    return ReduceToArrow(*image);
}

std::optional<cursorart::Art> ArrowOfPng(std::span<const std::uint8_t> png, int hotX, int hotY,
                                         std::string& error) {
    auto image = DecodePng(png, error);
    if (!image) return std::nullopt;
    image->hotX = hotX;
    image->hotY = hotY;
    return ReduceToArrow(*image);
}

bool IsClassic(std::span<const std::uint8_t> prefix) {
    // Must come first: the field reads below are unchecked, and 326 bytes cover them all.
    if (prefix.size() < kShortestFile) return false;
    const std::size_t header = CUR_BITMAPINFO;
    const std::uint32_t colours = Dword(prefix, header + BIH_CLRUSED);
    // The colour count matters because the masks are read at fixed places. Two entries, or 0
    // meaning both, put the XOR mask at 22 + 40 + 2 * 4 = 70; a table of one entry would start it
    // at 66. The height is 64 because it counts both masks.
    return Word(prefix, CUR_RESERVED) == 0 && Word(prefix, CUR_TYPE) == 2 &&
           Word(prefix, CUR_COUNT) == 1 && prefix[CUR_WIDTH] == 32 && prefix[CUR_HEIGHT] == 32 &&
           Dword(prefix, CUR_IMAGEOFFSET) == CUR_BITMAPINFO &&
           Dword(prefix, header + BIH_SIZE) == BIH_HEADERSIZE &&
           Long(prefix, header + BIH_WIDTH) == 32 && Long(prefix, header + BIH_HEIGHT) == 64 &&
           Word(prefix, header + BIH_PLANES) == 1 && Word(prefix, header + BIH_BITCOUNT) == 1 &&
           Dword(prefix, header + BIH_COMPRESSION) == 0 && (colours == 0 || colours == 2);
}

// One character other than '.' in a row is enough; art without rows gives false.
bool HasVisiblePixel(const cursorart::Art& art) {
    return std::any_of(art.rows.begin(), art.rows.end(), [](const std::string& row) {
        return row.find_first_not_of('.') != std::string::npos;
    });
}

}  // namespace cursor
