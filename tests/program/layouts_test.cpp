// The replacement with cursor files of every layout: each brought to the classic prefix and then
// converted as a classic file is, and what is no cursor file, or shows nothing, refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cursor_files.h"
#include "cursorfile.h"
#include "cursors.h"
#include "expected_lines.h"
#include "moxel.h"
#include "named_cases.h"
#include "png_chunks.h"
#include "temp_dir.h"
#include "test_machine.h"

namespace {

using fixtures::CursorFile;
using fixtures::CursorImage;
using fixtures::Store;
using named_cases::PrintTo;
using program::kCanNotOpen;
using program::kNoMemory;
using program::kNotCursor;
using program::Strings;
using sim::EventKind;

using Bytes = std::vector<std::uint8_t>;

// What the user saw of one file applied on a machine of its own.
struct Applied {
    // The shape before moxel() is called, for the refused cases to compare with.
    std::vector<BYTE> initial;
    std::vector<BYTE> arrow;
    Strings boxes;
    // One for a replacement, none for a refusal.
    std::size_t redraws = 0;
    // Locks on the arrow still held after the call; anything but 0 means a lock without its
    // unlock.
    int locksLeft = 0;
    DWORD globalMemoryLeft = 0;
};

// Calls moxel() directly, with no window and no message loop, so nothing restores the arrow and it
// can be read after the call. Machine and folder are new each time, which keeps one file's effects
// out of the next result.
Applied Apply(const Bytes& file, layer::Machine config = sim::SimMachine()) {
    fixtures::Machine machine(std::move(config));
    fixtures::TempDir dir;
    // Set for each machine, after it is made: a handle from an earlier call would belong to a
    // machine that is gone.
    hCurArrow = LoadCursor(NULL, IDC_ARROW);
    Applied seen;
    auto shape = machine.system.arrowShape();
    // Copied out now, since the call below may change the arrow.
    seen.initial.assign(shape.begin(), shape.end());
    // The name ends in .cur whatever the bytes are, so a "Not cursor file!" seen through Apply()
    // comes from the content or the length, not from the name.
    moxel(0, dir.file("applied.cur", file).c_str());
    shape = machine.system.arrowShape();
    seen.arrow.assign(shape.begin(), shape.end());
    seen.boxes = machine.desktop.lines(EventKind::MessageBox);
    seen.redraws = machine.desktop.lines(EventKind::ArrowRedrawn).size();
    seen.locksLeft = machine.system.arrowLocks;
    seen.globalMemoryLeft = machine.system.globalHeap.bytesInUse();
    return seen;
}

// Black, white, transparent and inverted; alpha images show no inverted pixel.
cursorart::Art Picture(bool alpha) {
    cursorart::Art art = fixtures::Pattern(3);
    return alpha ? fixtures::WithoutInverted(art) : art;
}

struct LayoutCase {
    const char* name;
    // In the order they stand in the file, each with its way of storing pixels and its side in
    // pixels.
    std::vector<CursorImage> images;
};

// One such image is enough to take the inverted pixels out of the picture for the whole file: its
// images all show the same picture, and whichever is chosen must give the same arrow.
bool HasAlpha(const LayoutCase& c) {
    for (const CursorImage& image : c.images)
        if (image.store == Store::Bits32Alpha || image.store == Store::Png) return true;
    return false;
}

class EveryLayout : public testing::TestWithParam<LayoutCase> {};

// The one-bit file of the picture is the yardstick. It is asserted first, so that a fault in the
// yardstick stops the test instead of passing for a fault of the layout. The arrows are then
// compared byte for byte, header and both masks, not just as pictures.
TEST_P(EveryLayout, BecomesTheArrowOfTheOneBitFileOfTheSamePicture) {
    const cursorart::Art art = Picture(HasAlpha(GetParam()));
    const Applied oneBit = Apply(cursorart::ToCurFile(art));
    ASSERT_TRUE(oneBit.boxes.empty());
    ASSERT_EQ(cursorart::FromShape(oneBit.arrow), art);

    const Applied layout = Apply(CursorFile(art, GetParam().images));
    EXPECT_EQ(layout.boxes, Strings{});
    EXPECT_EQ(layout.arrow, oneBit.arrow);
    EXPECT_EQ(layout.redraws, 1u);
    EXPECT_EQ(layout.locksLeft, 0);
    EXPECT_EQ(layout.globalMemoryLeft, 0u) << "the file's memory is given back";
}

// The larger images must come down to the very same 32 by 32 arrow: 64 halves, 256 goes down
// eightfold, and 48 is the uneven one at 3 to 2. In the files of several images the position must
// not matter: the 32 is found in last place, and among 16, 64 and 48 the nearest larger is the 48,
// also last.
INSTANTIATE_TEST_SUITE_P(
    Cases, EveryLayout,
    testing::Values(
        LayoutCase{"Bits1BesideASmallerImage", {{Store::Bits1, 16}, {Store::Bits1, 32}}},
        LayoutCase{"Bits4", {{Store::Bits4, 32}}}, LayoutCase{"Bits8", {{Store::Bits8, 32}}},
        LayoutCase{"Bits24", {{Store::Bits24, 32}}},
        LayoutCase{"Bits32ByItsMask", {{Store::Bits32Masked, 32}}},
        LayoutCase{"Bits32ByItsAlpha", {{Store::Bits32Alpha, 32}}},
        LayoutCase{"Png", {{Store::Png, 32}}},
        LayoutCase{"Bits1At64", {{Store::Bits1, 64}}},
        LayoutCase{"Bits8At48", {{Store::Bits8, 48}}},
        LayoutCase{"Bits24At48", {{Store::Bits24, 48}}},
        LayoutCase{"Bits32ByItsAlphaAt64", {{Store::Bits32Alpha, 64}}},
        LayoutCase{"PngAt64", {{Store::Png, 64}}},
        LayoutCase{"PngAt256", {{Store::Png, 256}}},
        LayoutCase{"PngOf16And32And48", {{Store::Png, 16}, {Store::Png, 32}, {Store::Png, 48}}},
        LayoutCase{"OfMixedLayoutsThe32Last",
                   {{Store::Png, 64}, {Store::Bits32Alpha, 16}, {Store::Bits8, 48}, {Store::Bits8, 32}}},
        LayoutCase{"WithoutA32TheNearestLarger",
                   {{Store::Bits32Alpha, 16}, {Store::Png, 64}, {Store::Bits32Alpha, 48}}}),
    named_cases::ByName());

// The classic file keeps its way: its masks go where they always went, whatever its colour table
// or the bytes after its prefix say.
TEST(ProgramLayouts, TheClassicFileIsConvertedAsItStands) {
    // The two words are the hot spot, of which the low bytes are checked below: 0x0105 must give
    // 0x05 at byte 0 of the shape, and 0x021F must give 0x1F at byte 2.
    Bytes file = fixtures::DistinctMaskFile(0x0105, 0x021F);
    // The colour table starts at 62, after 6 bytes of file header, 16 of directory entry and 40 of
    // bitmap header. Its two entries of 4 bytes end at 69. If the table were honoured, white
    // before black would turn the colour mask round.
    file[62] = file[63] = file[64] = 0xFF;  // white first, then
    file[66] = file[67] = file[68] = 0x00;  // black
    // Bytes added behind the masks, which end at 325, must not show up anywhere in the arrow.
    file.resize(5000, 0xC3);
    const Applied seen = Apply(file);
    EXPECT_EQ(seen.boxes, Strings{});
    ASSERT_EQ(seen.arrow.size(), seen.initial.size());
    EXPECT_EQ(seen.arrow[0], 0x05);
    EXPECT_EQ(seen.arrow[2], 0x1F);
    // The file keeps its rows from the bottom up, the arrow from the top down. For r = 0 the
    // arrow's bytes 12 to 15 come from 198 + 4 * 31 = 322 to 325, the file's last row of the AND
    // mask.
    for (int r = 0; r < 32; ++r)
        for (int b = 0; b < 4; ++b) {
            EXPECT_EQ(seen.arrow[12 + 4 * r + b], file[198 + 4 * (31 - r) + b]) << r << "," << b;
            // The XOR mask follows the AND mask's 128 bytes in the arrow (12 + 128 = 140) but
            // precedes it in the file (70 + 128 = 198), so the two planes change places.
            EXPECT_EQ(seen.arrow[140 + 4 * r + b], file[70 + 4 * (31 - r) + b]) << r << "," << b;
        }
    EXPECT_EQ(seen.globalMemoryLeft, 0u);
}

// ---- Refused: the box of the name check, the arrow as it was ----

struct RefusedCase {
    const char* name;
    // A function, so that the bytes are built when the test runs and not when the cases are
    // registered.
    std::function<Bytes()> file;
    std::string box;
};

class RefusedFile : public testing::TestWithParam<RefusedCase> {};

// Some of these files are turned down by their length, others only after their images have been
// looked at. In each case the arrow is untouched and no lock or global memory stays behind.
TEST_P(RefusedFile, LeavesTheArrowAsItWas) {
    const Applied seen = Apply(GetParam().file());
    EXPECT_EQ(seen.boxes, Strings{GetParam().box});
    EXPECT_EQ(seen.arrow, seen.initial);
    EXPECT_EQ(seen.redraws, 0u);
    EXPECT_EQ(seen.locksLeft, 0);
    EXPECT_EQ(seen.globalMemoryLeft, 0u);
}

// The hot spot of 5, 5 is arbitrary but not 0, 0; a test that needs another sets it itself.
cursorart::Art Transparent() { return {std::vector<std::string>(32, std::string(32, '.')), 5, 5}; }

// Adds zeros up to `length`. A file already longer would be cut, so give at least its own size.
Bytes Padded(Bytes file, std::size_t length) {
    file.resize(length, 0);
    return file;
}

// The files of nothing but transparency are well formed; they are refused because the arrow would
// vanish from the screen. The two padded files are 1048577 bytes long, one more than the longest
// taken, and would pass but for that byte.
INSTANTIATE_TEST_SUITE_P(
    Files, RefusedFile,
    testing::Values(
        RefusedCase{"Text", [] { return Bytes(2000, 'x'); }, kNotCursor},
        RefusedCase{"APngRenamed", [] { return fixtures::PngOf(Picture(true), 32, 32); }, kNotCursor},
        RefusedCase{"AnIcon", [] {
            Bytes f = CursorFile(Picture(false), {{Store::Bits8, 32}});
            // The word at 2 is the file's type, 2 for cursors and 1 for icons; the rest remains a
            // good cursor.
            fixtures::PutWord(f, 2, 1);
            return f; }, kNotCursor},
        RefusedCase{"AnImageOutsideTheFile", [] {
            Bytes f = CursorFile(Picture(false), {{Store::Bits8, 32}});
            // Byte 12 of a directory entry holds the image's offset. Set to the file's size, it
            // points just past the last byte.
            fixtures::PutDword(f, fixtures::EntryAt(0) + 12, static_cast<std::uint32_t>(f.size()));
            return f; }, kNotCursor},
        RefusedCase{"ADamagedPng", [] {
            Bytes f = CursorFile(Picture(true), {{Store::Png, 32}});
            // XOR with 0xFF changes the byte whatever it held. At 40 from the end it lies ahead of
            // the 12 bytes of the closing IEND chunk.
            f[f.size() - 40] ^= 0xFF;
            return f; }, kNotCursor},
        RefusedCase{"AClassicFileOfNothingButTransparency",
                    [] { return cursorart::ToCurFile(Transparent()); }, kNotCursor},
        RefusedCase{"APngOfNothingButTransparency",
                    [] { return CursorFile(Transparent(), {{Store::Png, 48}}); }, kNotCursor},
        RefusedCase{"ABitmapOfNothingButBlackUnderItsMask",
                    [] { return CursorFile(Transparent(), {{Store::Bits24, 32}}); }, kNotCursor},
        RefusedCase{"LongerThanAnyCursor",
                    [] { return Padded(CursorFile(Picture(true), {{Store::Png, 32}}), (1 << 20) + 1); },
                    kNotCursor},
        RefusedCase{"AClassicFileLongerThanAnyCursor",
                    [] { return Padded(cursorart::ToCurFile(Picture(false)), (1 << 20) + 1); },
                    kNotCursor}),
    named_cases::ByName());

// ---- PNG: one decoder on every platform, one answer ----

struct PngCase {
    const char* name;
    std::function<Bytes()> png;
    // Whether the decoder accepts the PNG; if not, the file gets the same box as one that is no
    // cursor.
    bool taken;
};

class OnlyImageAPng : public testing::TestWithParam<PngCase> {};

// The one black pixel at the arrow's top left, or the file refused. The file is padded to the
// shortest MOXEL takes.
TEST_P(OnlyImageAPng, IsTakenOrRefusedAsItsDecoderSays) {
    // The directory entry says 1 by 1, as the PNG does. An image this small is not stretched: the
    // pixel lands at the top left and the other 1023 stay transparent.
    const Applied seen =
        Apply(Padded(fixtures::CursorFileOf({{GetParam().png(), 1, 1}}), cursor::kShortestFile));
    if (!GetParam().taken) {
        EXPECT_EQ(seen.boxes, Strings{kNotCursor});
        EXPECT_EQ(seen.arrow, seen.initial);
        return;
    }
    EXPECT_EQ(seen.boxes, Strings{});
    cursorart::Art pixel = Transparent();
    pixel.rows[0][0] = '#';
    // Transparent() brings a hot spot of 5, 5, while this file's is at 0, 0.
    pixel.hotX = pixel.hotY = 0;
    EXPECT_EQ(cursorart::FromShape(seen.arrow), pixel);
}

INSTANTIATE_TEST_SUITE_P(
    Pngs, OnlyImageAPng,
    testing::Values(
        PngCase{"DamagedAfterItsImage", fixtures::OnePixelWithADamagedIdatAfterIt, true},
        PngCase{"WithAChunkTypeOfOtherThanLetters", fixtures::OnePixelWithAChunkTypeOfOtherThanLetters,
                false},
        PngCase{"WithAPaletteTwice",
                [] {
                    const Bytes palette = fixtures::Chunk("PLTE", {0, 0, 0});
                    // Apart from the second PLTE the PNG is sound: a palette is allowed beside RGB
                    // pixels, and the row is a filter byte of 0 and three zeros, one black pixel.
                    // The repetition alone is what gets it refused.
                    return fixtures::Png({fixtures::Ihdr(1, 1, 8, fixtures::kPngRgb), palette, palette,
                                          fixtures::Chunk("IDAT", fixtures::Deflated({0, 0, 0, 0})),
                                          fixtures::Chunk("IEND", {})});
                },
                false},
        PngCase{"WithAChunkBeforeIhdr",
                [] {
                    // The small first letter marks the chunk as ancillary, one a decoder may pass
                    // over when it does not know it. Here its place is the fault, as IHDR has to
                    // come first.
                    return fixtures::Png({fixtures::Chunk("prVt", {1}), fixtures::OnePixelIhdr(),
                                          fixtures::Chunk("IDAT", fixtures::Deflated(fixtures::kOnePixelRow)),
                                          fixtures::Chunk("IEND", {})});
                },
                false}),
    named_cases::ByName());

// A file of 1 MiB is still taken, whatever its layout: the limit is the first byte more.
TEST(ProgramLayouts, AFileOfExactlyTheLongestIsTaken) {
    // The PNG needs the picture without inverted pixels; the classic file can hold them.
    const cursorart::Art alpha = Picture(true), classic = Picture(false);
    // The zeros behind the image belong to no image and must not disturb the reading.
    const Applied png = Apply(Padded(CursorFile(alpha, {{Store::Png, 32}}), cursor::kLongestFile));
    EXPECT_EQ(png.boxes, Strings{});
    EXPECT_EQ(cursorart::FromShape(png.arrow), alpha);
    const Applied bits = Apply(Padded(cursorart::ToCurFile(classic), cursor::kLongestFile));
    EXPECT_EQ(bits.boxes, Strings{});
    EXPECT_EQ(cursorart::FromShape(bits.arrow), classic);
}

// The size alone refuses a file longer than any cursor, classic or not: nothing of it is read into
// memory, which would not hold it. Past what a LONG counts (2 GiB), and past what 32 bits count,
// the answer is the same.
struct HugeCase {
    const char* name;
    bool classic;
    // Wider than 32 bits, as the longest cases exceed 4 GiB.
    std::uintmax_t length;
};

class AFileOfGigabytes : public testing::TestWithParam<HugeCase> {};

// The file begins as a valid cursor and is then lengthened, so nothing but its size can be the
// reason for the refusal.
TEST_P(AFileOfGigabytes, IsRefusedUnread) {
    fixtures::Machine machine;
    fixtures::TempDir dir;
    hCurArrow = LoadCursor(NULL, IDC_ARROW);
    const Bytes start = GetParam().classic ? cursorart::ToCurFile(Picture(false))
                                           : CursorFile(Picture(true), {{Store::Png, 32}});
    const std::string path = dir.file("huge.cur", start);
    std::error_code ec;
    std::filesystem::resize_file(path, GetParam().length, ec);  // sparse
    // A file system or a limit of the process may not allow such a length; that says nothing about
    // moxel(), so the case is skipped, not failed.
    if (ec) GTEST_SKIP() << "no file of " << GetParam().length << " bytes here: " << ec.message();
    moxel(0, path.c_str());
    EXPECT_EQ(machine.desktop.lines(EventKind::MessageBox), Strings{kNotCursor});
    EXPECT_TRUE(machine.desktop.lines(EventKind::ArrowRedrawn).empty());
    EXPECT_EQ(machine.system.globalHeap.bytesInUse(), 0u);
}

// Shifted as uintmax_t, because 4 * kGiB would overflow a 32-bit int.
constexpr std::uintmax_t kGiB = std::uintmax_t{1} << 30;

// Each pair tries another way for a length to go wrong. 1.5 GiB still fits a LONG. 2 GiB is
// 2147483648, one more than a 32-bit LONG holds, and would turn negative. 4 GiB + kShortestFile
// cut to 32 bits leaves kShortestFile, a length that would be accepted.
INSTANTIATE_TEST_SUITE_P(
    Files, AFileOfGigabytes,
    testing::Values(HugeCase{"PngOfOneAndAHalf", false, 3 * kGiB / 2},
                    HugeCase{"ClassicOfOneAndAHalf", true, 3 * kGiB / 2},
                    HugeCase{"PngPastWhatALongCounts", false, 2 * kGiB},
                    HugeCase{"ClassicPastWhatALongCounts", true, 2 * kGiB},
                    HugeCase{"PngPastWhat32BitsCount", false, 4 * kGiB + cursor::kShortestFile},
                    HugeCase{"ClassicPastWhat32BitsCount", true, 4 * kGiB + cursor::kShortestFile}),
    named_cases::ByName());

// ---- Memory: a file of another layout needs global memory; the classic one none ----

struct MemoryCase {
    const char* name;
    layer::Machine machine;
};

class WithoutGlobalMemory : public testing::TestWithParam<MemoryCase> {};

// Both files show the same picture on the same kind of machine, so the difference between the box
// and the new arrow comes from the layout alone.
TEST_P(WithoutGlobalMemory, AnotherLayoutIsInsufficientMemoryAndTheClassicOneStillApplies) {
    const cursorart::Art art = Picture(true);
    const Applied other = Apply(CursorFile(art, {{Store::Png, 48}}), GetParam().machine);
    EXPECT_EQ(other.boxes, Strings{kNoMemory});
    EXPECT_EQ(other.arrow, other.initial);
    EXPECT_EQ(other.redraws, 0u);
    EXPECT_EQ(other.globalMemoryLeft, 0u) << "nothing is left allocated";

    // Reaching the arrow takes GlobalLock as well, so with that service failing even the classic
    // file could not be applied.
    if (GetParam().machine.fails(layer::Service::GlobalLock)) return;  // nor is the arrow reached
    const Applied classic = Apply(cursorart::ToCurFile(art), GetParam().machine);
    EXPECT_EQ(classic.boxes, Strings{});
    EXPECT_EQ(cursorart::FromShape(classic.arrow), art);
}

// An otherwise ordinary machine whose global heap holds just `bytes`.
layer::Machine WithGlobalMemory(DWORD bytes) {
    layer::Machine config = sim::SimMachine();
    config.globalHeapBytes = bytes;
    return config;
}

// In the first two cases a service is made to fail outright; in the third the services work, but
// 500 bytes are too few for converting the PNG.
INSTANTIATE_TEST_SUITE_P(
    Machines, WithoutGlobalMemory,
    testing::Values(MemoryCase{"GlobalAllocFails", fixtures::Failing(layer::Service::GlobalAlloc)},
                    MemoryCase{"GlobalLockFails", fixtures::Failing(layer::Service::GlobalLock)},
                    MemoryCase{"TooLittleMemory", WithGlobalMemory(500)}),
    named_cases::ByName());

}  // namespace
