// mkcur: cursor text art, a cursor file of any layout or a PNG in, a 326-byte cursor file out, or
// one line on stderr saying what is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "cursor_files.h"
#include "cursorart.h"
#include "cursors.h"
#include "named_cases.h"
#include "run_program.h"
#include "temp_dir.h"

namespace {

namespace fs = std::filesystem;
using named_cases::PrintTo;

const std::string kRow(32, '.');

std::string Lines(int count, const std::string& row = kRow) {
    std::string text;
    for (int i = 0; i < count; ++i) text += row + "\n";
    return text;
}

std::vector<std::uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Binary mode keeps each byte as it stands. A file that cannot be opened reads as empty, so a
// missing output shows up as a failed comparison of size or content.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using Outcome = fixtures::Ran;

Outcome Mkcur(const std::vector<std::string>& args) { return fixtures::RunProgram(MOXEL_MKCUR, args); }

// Lists the direct entries, files and folders alike, without going into subfolders. Comparing the
// whole set also catches a stray file left beside the expected ones.
std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

void ExpectOneLineNaming(const Outcome& run, const std::string& file, const std::string& problem) {
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(problem), std::string::npos) << run.err;
    // The first \n being the last character proves a single whole line. On an empty text both
    // sides would be the largest size_t and agree, which is why the searches above matter: they
    // fail there.
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
}

// Each .txt of the sample folder is made anew in a temporary one and compared byte for byte with
// the .cur beside it, so a change to the art or to the writer's output needs the committed file
// remade.
TEST(Mkcur, RemakesEachSampleAsCommitted) {
    fixtures::TempDir dir;
    std::set<std::pair<int, int>> hotSpots;
    int samples = 0;
    for (const auto& entry : fs::directory_iterator(MOXEL_SAMPLES)) {
        if (entry.path().extension() != ".txt") continue;
        ++samples;
        const std::string name = entry.path().stem().string();
        const std::string out = (dir.path() / (name + ".cur")).string();
        Outcome run = Mkcur({entry.path().string(), out});
        ASSERT_EQ(run.status, 0) << name << ": " << run.err;
        fs::path committed = entry.path();
        committed.replace_extension(".cur");
        const std::string made = Slurp(out);
        EXPECT_EQ(made.size(), 326u) << name;
        EXPECT_EQ(made, Slurp(committed)) << name << ": remake it with mkcur";
        // Bytes 10 and 12 are the low bytes of the hot spot's x and y, enough for values up to 31.
        // The size is checked first because EXPECT_EQ does not stop a short file from reaching the
        // indexing.
        if (made.size() == 326u)
            hotSpots.insert({static_cast<unsigned char>(made[10]), static_cast<unsigned char>(made[12])});
    }
    // The floor of 3 keeps the test from passing on a folder without art, where none of the checks
    // in the loop would run.
    EXPECT_GE(samples, 3);
    EXPECT_EQ(hotSpots.size(), static_cast<std::size_t>(samples)) << "two samples share a hot spot";
}

// Each case spoils one thing in otherwise good art, and `says` is the part of the message that
// shows which check refused it. Columns come first in the sizes: 31 rows give "32 x 31", rows of
// 31 give "31 x 32".
TEST(Mkcur, RejectsBadArtAndLeavesNoFile) {
    struct Case {
        const char* what;
        std::string art;
        std::string says;
    } cases[] = {
        {"31 rows", Lines(31) + "hotspot 0 0\n", "32 x 31"},
        {"33 rows", Lines(33) + "hotspot 0 0\n", "32 x 33"},
        {"rows of 31", Lines(32, std::string(31, '.')) + "hotspot 0 0\n", "31 x 32"},
        {"one short row", Lines(4) + std::string(31, '.') + "\n" + Lines(27) + "hotspot 0 0\n", "line 5"},
        {"a bad character", Lines(9) + "x" + std::string(31, '.') + "\n" + Lines(22) + "hotspot 0 0\n",
         "line 10"},
        {"hot spot x 32", Lines(32) + "hotspot 32 0\n", "outside 0..31"},
        {"hot spot y -1", Lines(32) + "hotspot 0 -1\n", "outside 0..31"},
        {"no hotspot line", Lines(32), "hotspot X Y"},
        {"a hotspot line short of Y", Lines(32) + "hotspot 3\n", "hotspot X Y"},
        {"an empty file", "", "no rows"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::TempDir dir;
        const std::string art = dir.file("bad.txt", Bytes(c.art));
        Outcome run = Mkcur({art, (dir.path() / "out.cur").string()});
        ExpectOneLineNaming(run, art, c.says);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"bad.txt"});
    }
}

// The unreadable inputs are a missing file and a folder; the unwritable outputs are a path in a
// folder that does not exist and a folder itself. `names` differs accordingly: a read failure must
// name the input, a write failure the output.
TEST(Mkcur, ReportsFilesItCannotReadOrWrite) {
    fixtures::TempDir dir;
    const std::string good = dir.file("good.txt", Bytes(Lines(32) + "hotspot 1 2\n"));
    const std::string folder = dir.dir("folder");
    const std::string missing = (dir.path() / "missing.txt").string();
    const std::string nowhere = (dir.path() / "no" / "out.cur").string();
    struct Case {
        std::string art, out, names, says;
    } cases[] = {
        {missing, (dir.path() / "out.cur").string(), missing, "cannot read"},
        {folder, (dir.path() / "out.cur").string(), folder, "cannot read"},
        {good, nowhere, nowhere, "cannot write"},
        {good, folder, folder, "cannot write"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.art + " -> " + c.out);
        ExpectOneLineNaming(Mkcur({c.art, c.out}), c.names, c.says);
        EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"good.txt", "folder"}));
        // Names() does not look inside, so the folder given as input or output is checked on its
        // own.
        EXPECT_TRUE(fs::is_empty(folder));
    }
}

const std::string kUsage = "usage: mkcur ART OUT\n       mkcur IMAGE OUT.cur [--hotspot X Y]\n";

TEST(Mkcur, WantsExactlyTwoArguments) {
    fixtures::TempDir dir;
    const std::vector<std::string> cases[] = {{}, {"a.txt"}, {"a.txt", "b.cur", "c"}};
    for (const auto& args : cases) {
        Outcome run = Mkcur(args);
        EXPECT_EQ(run.status, 2) << args.size() << " arguments";
        EXPECT_EQ(run.err, kUsage);
        EXPECT_TRUE(Names(dir.path()).empty());
    }
}

// In order: no number, one number, a word for a number, a negative one, the option twice, and the
// second file missing. Status 2 marks these as usage errors, unlike the 1 of a file that is
// refused.
TEST(Mkcur, WantsTheHotSpotAsTwoNumbersOnce) {
    fixtures::TempDir dir;
    const std::vector<std::string> cases[] = {
        {"a.png", "b.cur", "--hotspot"},           {"a.png", "b.cur", "--hotspot", "3"},
        {"a.png", "b.cur", "--hotspot", "3", "x"}, {"a.png", "b.cur", "--hotspot", "-1", "2"},
        {"--hotspot", "1", "2", "--hotspot", "1", "2", "a.png", "b.cur"},
        {"a.png", "--hotspot", "1", "2"},
    };
    for (const auto& args : cases) {
        Outcome run = Mkcur(args);
        EXPECT_EQ(run.status, 2) << args.size() << " arguments";
        EXPECT_NE(run.err.find(kUsage), std::string::npos) << run.err;
        EXPECT_TRUE(Names(dir.path()).empty());
    }
}

// ---- Images: cursor files of any layout, and PNG ----

cursorart::Art Picture() { return fixtures::WithoutInverted(fixtures::Pattern(2)); }

struct ImageCase {
    const char* name;
    std::vector<fixtures::CursorImage> images;  // none: a PNG alone
    std::vector<std::string> hotspot;           // --hotspot's words
    cursorart::Art made;
};

cursorart::Art WithHotSpot(cursorart::Art art, int x, int y) {
    art.hotX = x;
    art.hotY = y;
    return art;
}

class MkcurImage : public testing::TestWithParam<ImageCase> {};

// The file made is the classic file of the arrow MOXEL would apply: what it shows can be kept.
TEST_P(MkcurImage, WritesTheClassicFileOfWhatMoxelWouldApply) {
    using fixtures::Store;
    fixtures::TempDir dir;
    const ImageCase& c = GetParam();
    // An empty `images` means a lone 64 x 64 PNG instead of a cursor file; its hot spot then comes
    // from --hotspot, or is 0, 0 without it.
    const std::vector<std::uint8_t> input =
        c.images.empty() ? fixtures::PngOf(Picture(), 64, 64) : fixtures::CursorFile(Picture(), c.images);
    const std::string in = dir.file("input.bin", input), out = (dir.path() / "out.cur").string();
    std::vector<std::string> args = {in, out};
    // The option goes before the two files here and after them in MkcurRefuses, so both positions
    // are exercised.
    args.insert(args.begin(), c.hotspot.begin(), c.hotspot.end());
    Outcome run = Mkcur(args);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.empty()) << run.err;
    const auto expected = cursorart::ToCurFile(c.made);
    EXPECT_EQ(Slurp(out), std::string(expected.begin(), expected.end()));
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"input.bin", "out.cur"}));
}

// PngWithAHotSpot gives its hot spot in pixels of the 64 x 64 image, and it shrinks with the
// image, rounding down: 13 * 32 / 64 = 6 and 21 * 32 / 64 = 10.
INSTANTIATE_TEST_SUITE_P(
    Cases, MkcurImage,
    testing::Values(
        ImageCase{"Bits8At48", {{fixtures::Store::Bits8, 48}}, {}, Picture()},
        ImageCase{"PngAmongSizes",
                  {{fixtures::Store::Png, 16}, {fixtures::Store::Png, 32}, {fixtures::Store::Bits32Alpha, 64}},
                  {},
                  Picture()},
        ImageCase{"Bits32AlphaAt64", {{fixtures::Store::Bits32Alpha, 64}}, {}, Picture()},
        ImageCase{"PngAloneAtItsTopLeft", {}, {}, WithHotSpot(Picture(), 0, 0)},
        ImageCase{"PngWithAHotSpot", {}, {"--hotspot", "13", "21"}, WithHotSpot(Picture(), 6, 10)}),
    named_cases::ByName());

// A classic file comes out as MOXEL converts it: its masks as they stand, its hot spot's low bytes.
TEST(Mkcur, KeepsAClassicFilesMasksAndTheLowBytesOfItsHotSpot) {
    fixtures::TempDir dir;
    // Neither coordinate fits in one byte: 0x0105 must come out as 5 and 0x0203 as 3, with the
    // high bytes zero.
    std::vector<std::uint8_t> classic = fixtures::DistinctMaskFile(0x0105, 0x0203);
    // The padding past the classic 326 bytes must be ignored: the input is accepted and the output
    // is still 326 long.
    classic.resize(1000, 0x77);
    const std::string out = (dir.path() / "out.cur").string();
    Outcome run = Mkcur({dir.file("classic.cur", classic), out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string made = Slurp(out);
    ASSERT_EQ(made.size(), 326u);
    // 22 bytes of directory, 40 of header and 8 of palette come to 70; the two masks of 128 bytes
    // each fill the rest up to 326.
    EXPECT_EQ(made.substr(70), std::string(classic.begin() + 70, classic.begin() + 326));
    EXPECT_EQ(static_cast<unsigned char>(made[10]), 5u);
    EXPECT_EQ(static_cast<unsigned char>(made[11]), 0u);
    EXPECT_EQ(static_cast<unsigned char>(made[12]), 3u);
    EXPECT_EQ(static_cast<unsigned char>(made[13]), 0u);
}

struct RefusedImageCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> input;
    std::vector<std::string> hotspot;
    std::string says;
};

class MkcurRefuses : public testing::TestWithParam<RefusedImageCase> {};

// What MOXEL refuses, mkcur refuses too, in one line naming the file, and writes nothing.
TEST_P(MkcurRefuses, WhatMoxelRefuses) {
    fixtures::TempDir dir;
    const std::string in = dir.file("input.bin", GetParam().input());
    std::vector<std::string> args = {in, (dir.path() / "out.cur").string()};
    args.insert(args.end(), GetParam().hotspot.begin(), GetParam().hotspot.end());
    ExpectOneLineNaming(Mkcur(args), in, GetParam().says);
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"input.bin"});
}

cursorart::Art Transparent() { return {std::vector<std::string>(32, kRow), 0, 0}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, MkcurRefuses,
    testing::Values(
        RefusedImageCase{"AnIcon", [] {
            auto f = fixtures::CursorFile(Picture(), {{fixtures::Store::Bits8, 32}});
            // The word at 2 is the file's type, 2 for a cursor and 1 for an icon, so this one
            // field is what the refusal rests on.
            fixtures::PutWord(f, 2, 1);
            return f; }, {}, "type 1"},
        RefusedImageCase{"ADamagedPng", [] {
            auto f = fixtures::PngOf(Picture(), 32, 32);
            // The IEND chunk is a PNG's last 12 bytes, so the byte 30 from the end lies before it.
            // The signature at the front stays whole: the file is still taken for a PNG, and
            // decoding it is what fails.
            f[f.size() - 30] ^= 0xFF;
            return f; }, {}, "does not decode"},
        RefusedImageCase{"APngLargerThanACursor", [] { return fixtures::PngOf(Picture(), 257, 64); }, {}, "257 x 64"},
        RefusedImageCase{"ACursorShorterThanMoxelTakes", [] {
            auto f = cursorart::ToCurFile(Picture());
            f.resize(300);
            return f; }, {}, "326 bytes or more"},
        RefusedImageCase{"LongerThanAnyCursor", [] {
            auto f = fixtures::CursorFile(Picture(), {{fixtures::Store::Png, 32}});
            // One byte past 1 MiB, 1048577 in all, to sit right at the limit.
            f.resize((1 << 20) + 1);
            return f; }, {}, "longer than 1 MiB"},
        RefusedImageCase{"ACursorOfNothingVisible",
                         [] { return fixtures::CursorFile(Transparent(), {{fixtures::Store::Png, 48}}); }, {},
                         "no pixel of it shows"},
        RefusedImageCase{"AHotSpotOutsideThePng", [] { return fixtures::PngOf(Picture(), 64, 40); },
                         {"--hotspot", "10", "40"}, "outside 0..63 by 0..39"},
        RefusedImageCase{"AHotSpotForACursorFile",
                         [] { return fixtures::CursorFile(Picture(), {{fixtures::Store::Bits24, 32}}); },
                         {"--hotspot", "1", "1"}, "--hotspot is for PNG images"},
        RefusedImageCase{"AHotSpotForArt", [] { return Bytes(Lines(32) + "hotspot 0 0\n"); },
                         {"--hotspot", "1", "1"}, "--hotspot is for PNG images"}),
    named_cases::ByName());

// Art is drawn as the user says, even when nothing of it shows; mkcur says what MOXEL will do.
TEST(Mkcur, WritesArtOfNothingVisibleWithAWarning) {
    fixtures::TempDir dir;
    const std::string art = dir.file("dots.txt", Bytes(Lines(32) + "hotspot 4 4\n"));
    const std::string out = (dir.path() / "dots.cur").string();
    Outcome run = Mkcur({art, out});
    // The warning is no failure: the file is written and the status stays 0, while a cursor image
    // with nothing visible is refused, as ACursorOfNothingVisible expects.
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.err.find(out), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("warning: no pixel of it shows"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(Slurp(out).size(), 326u);
}

TEST(Mkcur, WritesAStandardCursorFileSilently) {
    fixtures::TempDir dir;
    // 3 + 1 + 28 = 32 rows, with the four kinds of pixel at the left of row 3, counted from 0.
    const std::string text = Lines(3) + "#O.~" + std::string(28, '.') + "\n" + Lines(28) + "hotspot 7 21\n";
    const std::string art = dir.file("art.txt", Bytes(text));
    const std::string out = (dir.path() / "out.cur").string();
    // A shorter file already stands at the output path. It must be replaced without a word, and
    // the set of names below shows that nothing else, such as a temporary file, is left behind.
    dir.file("out.cur", Bytes("an older file, replaced whole"));
    Outcome run = Mkcur({art, out});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(run.out.empty());
    EXPECT_TRUE(run.err.empty());
    EXPECT_EQ(Names(dir.path()), (std::set<std::string>{"art.txt", "out.cur"}));

    const std::string f = Slurp(out);
    ASSERT_EQ(f.size(), 326u);
    // The step through unsigned char matters: where char is signed, bytes from 0x80 up would
    // otherwise turn into huge values and spoil what word and dword put together.
    auto byte = [&](int at) { return static_cast<unsigned>(static_cast<unsigned char>(f[static_cast<std::size_t>(at)])); };
    auto word = [&](int at) { return byte(at) | byte(at + 1) << 8; };
    auto dword = [&](int at) { return word(at) | word(at + 2) << 16; };
    EXPECT_EQ(word(2), 2u);      // a cursor
    EXPECT_EQ(word(4), 1u);      // one image
    EXPECT_EQ(byte(6), 32u);
    EXPECT_EQ(byte(7), 32u);
    EXPECT_EQ(byte(8), 2u);      // two colours
    EXPECT_EQ(word(10), 7u);     // hot spot x
    EXPECT_EQ(word(12), 21u);    // hot spot y
    // 40 bytes of header, 8 of palette and 256 of masks make 304; with the 22 bytes in front of
    // them the file is 326 long.
    EXPECT_EQ(dword(14), 304u);  // the bitmap's size
    EXPECT_EQ(dword(18), 22u);   // and where it starts
    EXPECT_EQ(dword(22), 40u);
    EXPECT_EQ(dword(26), 32u);
    EXPECT_EQ(dword(30), 64u);   // both masks
    EXPECT_EQ(word(34), 1u);     // planes
    EXPECT_EQ(word(36), 1u);     // bits a pixel
    EXPECT_EQ(dword(42), 256u);
    EXPECT_EQ(dword(62), 0u);          // black first,
    EXPECT_EQ(dword(66), 0xFFFFFFu);   // then white
    // Row 3 is the 29th from the bottom; its first four pixels are # O . ~.
    EXPECT_EQ(byte(70 + 28 * 4), 0x50u);   // XOR: O and ~
    // Rows are stored from the bottom, 4 bytes each, so row 3 starts 28 * 4 = 112 into its mask,
    // at 182 and 310. The pixels # O . ~ have the XOR bits 0 1 0 1, 0x50 with zeros after them,
    // and the AND bits 0 0 1 1, 0x3F with ones after them.
    EXPECT_EQ(byte(198 + 28 * 4), 0x3Fu);  // AND: . and ~, and the transparent rest
    std::string error;
    auto parsed = cursorart::Parse(text, error);
    ASSERT_TRUE(parsed) << error;
    const auto expected = cursorart::ToCurFile(*parsed);
    EXPECT_EQ(f, std::string(expected.begin(), expected.end()));
}

}  // namespace
