// The cursor text art that the tools, the console and the tests share.
#include <gtest/gtest.h>

#include <string>

#include "cursorart.h"
#include "cursors.h"
#include "cursorshape.h"

namespace {

std::string Rows(int width, int height, char c) {
    std::string text;
    for (int y = 0; y < height; ++y) text += std::string(static_cast<std::size_t>(width), c) + "\n";
    return text;
}

TEST(CursorArt, RejectsWhatIsNotArt) {
    struct Case { std::string text; std::string errorHas; } cases[] = {
        {"", "no rows"},
        {Rows(32, 32, '.'), "hotspot"},
        {Rows(32, 31, '.') + std::string(32, 'x') + "\nhotspot 0 0\n", "line 32"},
        {Rows(32, 2, '.') + std::string(31, '.') + "\nhotspot 0 0\n", "line 3"},
        {Rows(32, 32, '.') + "hotspot 32 0\n", "outside"},
        {Rows(32, 32, '.') + "hotspot 0 -1\n", "outside"},
        {Rows(32, 32, '.') + "hotspot 1\n", "hotspot X Y"},
        {Rows(32, 32, '.') + "hotspot 1 2 3\n", "hotspot X Y"},
        {Rows(32, 32, '.') + "hotspot 1 2\n#\n", "follow"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(cursorart::Parse(c.text, error));
        EXPECT_NE(error.find(c.errorHas), std::string::npos) << "error was: " << error;
    }
}

// Each of the four characters, in each column of a mask byte, must survive the way through a
// cursor file and the arrow's conversion.
TEST(CursorArt, SurvivesACursorFileAndTheConversion) {
    const std::string chars = "#O.~";
    std::string text;
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) row += chars[static_cast<std::size_t>((x + y * 3 + x / 5) % 4)];
        text += row + "\n";
    }
    text += "hotspot 31 2\n";
    std::string error;
    auto art = cursorart::Parse(text, error);
    ASSERT_TRUE(art) << error;
    EXPECT_EQ(cursorart::Format(*art), text);

    auto file = cursorart::ToCurFile(*art);
    ASSERT_EQ(file.size(), 326u);
    auto shape = cursorart::ToShape(cursorart::Art{std::vector<std::string>(32, std::string(32, '.')), 0, 0});
    ConvertCursorFile(file.data(), shape.data());
    auto back = cursorart::FromShape(shape);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *art);
}

TEST(CursorArt, CursorFileCarriesAStandardHeader) {
    std::string error;
    auto art = cursorart::Parse(Rows(32, 32, '#') + "hotspot 5 9\n", error);
    ASSERT_TRUE(art) << error;
    auto f = cursorart::ToCurFile(*art);
    auto word = [&](int at) { return f[at] | (f[at + 1] << 8); };
    EXPECT_EQ(word(0), 0);
    EXPECT_EQ(word(2), 2);      // a cursor
    EXPECT_EQ(word(4), 1);      // one image
    EXPECT_EQ(f[6], 32);
    EXPECT_EQ(f[7], 32);
    EXPECT_EQ(word(10), 5);
    EXPECT_EQ(word(12), 9);
    EXPECT_EQ(word(18), 22);    // the bitmap follows the directory
    EXPECT_EQ(word(22), 40);
    EXPECT_EQ(word(30), 64);    // both masks
    EXPECT_EQ(word(34), 1);
    EXPECT_EQ(word(36), 1);
    EXPECT_EQ(f[66], 0xFF);     // the second colour is white
    EXPECT_TRUE(cursorart::ToCurFile(cursorart::Art{{"#"}, 0, 0}).empty());
}

// A prefix is read as the program converts it: the masks where they stand, the hot spot's low
// bytes, nothing else of the header.
TEST(CursorArt, ComesBackFromACursorFilePrefix) {
    const cursorart::Art art = fixtures::Pattern(2);
    auto file = cursorart::ToCurFile(art);
    EXPECT_EQ(cursorart::FromCurFile(file), art);
    file[11] = 0x01;  // hot spot x 0x0106: its low byte counts
    file[4] = 7;      // seven images, says the header
    file[CUR_COLORTABLE] = 0xFF;
    EXPECT_EQ(cursorart::FromCurFile(file), art);
    file.pop_back();
    EXPECT_FALSE(cursorart::FromCurFile(file));
}

TEST(CursorArt, ShapeRowsArePaddedToWords) {
    std::string error;
    auto art = cursorart::Parse(Rows(20, 3, 'O') + "hotspot 19 2\n", error);
    ASSERT_TRUE(art) << error;
    auto shape = cursorart::ToShape(*art);
    EXPECT_EQ(shape[8], 4);  // 20 pixels take two words
    EXPECT_EQ(shape.size(), 12u + 2 * 4 * 3);
    auto back = cursorart::FromShape(shape);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, *art);
    shape[11] = 4;
    EXPECT_FALSE(cursorart::FromShape(shape));
}

}  // namespace
