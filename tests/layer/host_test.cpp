// What the layer's host gives it the same on every host: UTF-8 and UTF-16 each made of the other,
// and full paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "named_cases.h"
#include "temp_dir.h"
#include "utf16.h"
#include "utf8_path.h"

namespace {

using named_cases::PrintTo;
using namespace std::string_literals;

struct TextCase {
    const char* name;
    std::string utf8;
    std::u16string utf16;
};

class TextBothWays : public testing::TestWithParam<TextCase> {};

// The converters' results are compared as optionals, so a refusal counts as a mismatch in the
// empty row too: no text is not the same as an empty text.
TEST_P(TextBothWays, IsTheSameText) {
    EXPECT_EQ(host::Utf16OfUtf8(GetParam().utf8), GetParam().utf16);
    EXPECT_EQ(host::Utf8OfUtf16(GetParam().utf16), GetParam().utf8);
}

// The rows sit where the length of a sequence changes. In fourBytes, F0 9F 96 B1 is U+1F5B1; less
// 0x10000 that leaves 0xF5B1, whose upper ten bits 0x3D give D83D and lower ten 0x1B1 give DDB1.
// The row with a NUL needs the `s` suffix, or the text would end after the "a".
INSTANTIATE_TEST_SUITE_P(
    Texts, TextBothWays,
    testing::Values(TextCase{"ascii", "Z:\\samples\\arrow.cur", u"Z:\\samples\\arrow.cur"},
                    TextCase{"twoBytes", "Pfeil-\xC3\xA4.cur", u"Pfeil-\u00E4.cur"},
                    TextCase{"threeBytes", "\xE2\x82\xAC", u"\u20AC"},
                    TextCase{"theLastOfThreeBytes", "\xEF\xBF\xBF", u"\uFFFF"},
                    // Beyond the basic plane: a surrogate pair in UTF-16.
                    TextCase{"fourBytes", "\xF0\x9F\x96\xB1.cur", u"\xD83D\xDDB1.cur"},
                    TextCase{"theLastCodePoint", "\xF4\x8F\xBF\xBF", u"\xDBFF\xDFFF"},
                    TextCase{"aNulInside", "a\0b"s, u"a\0b"s},
                    TextCase{"empty", "", u""}),
    named_cases::ByName());

struct BrokenCase {
    const char* name;
    std::string utf8;
};

class NotUtf8 : public testing::TestWithParam<BrokenCase> {};

TEST_P(NotUtf8, IsNoText) { EXPECT_EQ(host::Utf16OfUtf8(GetParam().utf8), std::nullopt); }

// A decoder that only gathers bits would accept several of these: C0 AF and E0 80 AF both come to
// 0x2F, the slash, F0 8F BF BF to 0xFFFF, which fits in three bytes, ED A0 80 to the surrogate
// D800, and F4 90 80 80 to 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Texts, NotUtf8,
    testing::Values(BrokenCase{"latin1", "Pfeil-\xE4.cur"},
                    BrokenCase{"aContinuationAlone", "\x80"},
                    BrokenCase{"anOverlongSlash", "\xC0\xAF"},
                    BrokenCase{"anOverlongOfThree", "\xE0\x80\xAF"},
                    BrokenCase{"anOverlongOfFour", "\xF0\x8F\xBF\xBF"},
                    BrokenCase{"aSurrogate", "\xED\xA0\x80"},
                    BrokenCase{"pastTheLastCodePoint", "\xF4\x90\x80\x80"},
                    BrokenCase{"cutShort", "a\xE2\x82"},
                    BrokenCase{"aContinuationMissing", "\xE2\x82z"},
                    BrokenCase{"aLeadOfFive", "\xF8\x88\x80\x80\x80"}),
    named_cases::ByName());

TEST(NotUtf16, HalfASurrogatePairIsNoText) {
    for (const std::u16string& half : {u"\xD800"s, u"a\xD800z"s, u"\xDC00"s, u"\xDBFF\xDBFF"s}) {
        SCOPED_TRACE(half.size());
        EXPECT_EQ(host::Utf8OfUtf16(half), std::nullopt);
    }
}

// ---- Full paths ----

TEST(FullPath, IsTakenFromTheCurrentFolderWithNoDotsLeft) {
    fixtures::TempDir dir;
    // Symbolic links are resolved first, because the system may report the current folder in its
    // resolved form and the expected paths are built from this one.
    const std::filesystem::path folder = std::filesystem::canonical(dir.path());
    fixtures::InFolder in(folder);
    const std::string name = "Zeiger-\xC3\xA4.cur";
    EXPECT_EQ(layer::FullPath(name), layer::Utf8OfPath(folder / layer::PathOfUtf8(name)));
    // The test creates neither `sub` nor the file, so the dots must go without either being there.
    EXPECT_EQ(layer::FullPath("./sub/../" + name), layer::FullPath(name));
    EXPECT_EQ(layer::FullPath(layer::Utf8OfPath(folder / "sub" / "." / "x.cur")),
              layer::Utf8OfPath(folder / "sub" / "x.cur"));
    EXPECT_TRUE(layer::PathOfUtf8(layer::FullPath(name)).is_absolute());
}

// An empty name must not turn into the current folder.
TEST(FullPath, OfNoPathIsNoPath) { EXPECT_EQ(layer::FullPath(""), ""); }

}  // namespace
