// The name a cursor file must have, which the program and the X11 Open dialog's preview both ask.
#include <gtest/gtest.h>

#include "cursorname.h"
#include "named_cases.h"

namespace {

using named_cases::PrintTo;

struct NameCase {
    const char* name;
    const char* file;
    bool cursor;
};

class CursorName : public testing::TestWithParam<NameCase> {};

TEST_P(CursorName, EndsInDotCurInAnyCaseOfItsLetters) {
    EXPECT_EQ(IsCursorName(GetParam().file) != 0, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Names, CursorName,
    testing::Values(NameCase{"upperCase", "/cursors/HAND.CUR", true},
                    NameCase{"lowerCase", "/cursors/hand.cur", true},
                    NameCase{"mixedCase", "C:\\cursors\\hand.cUr", true},
                    NameCase{"theExtensionAlone", ".cur", true},
                    NameCase{"shorterThanTheExtension", "cur", false},
                    NameCase{"noDot", "/cursors/handcur", false},
                    NameCase{"anotherExtension", "/cursors/hand.ani", false},
                    NameCase{"theExtensionNotLast", "/cursors/hand.cur.png", false},
                    NameCase{"aSpaceAfter", "/cursors/hand.cur ", false},
                    NameCase{"empty", "", false},
                    // Only a to z are matched without regard to case: no letter of another
                    // alphabet, nor a byte of UTF-8, stands for one of them.
                    NameCase{"aDotlessCapitalI", "hand.CU\xC4\xB0", false},
                    NameCase{"aLatin1Byte", "hand.c\xDBr", false}),
    named_cases::ByName());

TEST(CursorName, NoNameIsNone) { EXPECT_EQ(IsCursorName(nullptr), 0); }

}  // namespace
