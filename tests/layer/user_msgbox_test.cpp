// USER: message boxes, as the desktop records them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "named_cases.h"
#include "user_fixture.h"

namespace {

using namespace user_fixture;
using named_cases::PrintTo;
using sim::EventKind;

// One call of MessageBox and the single desktop line it must leave, made of the caption, the style
// and the text.
struct BoxCase {
    const char* name;
    LPCSTR text;
    LPCSTR caption;
    UINT style;
    // A line break in the text is recorded as a backslash and an n, so each box stays on one line.
    const char* line;
};

class MessageBoxTest : public UserTest, public testing::WithParamInterface<BoxCase> {};

TEST_P(MessageBoxTest, RecordsCaptionStyleAndText) {
    HWND hwnd = MakeIcon();
    machine.desktop.clearEvents();
    // The box returns IDOK at once, with no user action set up to press the button.
    EXPECT_EQ(MessageBox(hwnd, GetParam().text, GetParam().caption, GetParam().style), IDOK);
    EXPECT_EQ(Lines(EventKind::MessageBox), std::vector<std::string>{GetParam().line});
}

// An icon style is recorded in place of MB_OK: MB_OK | MB_ICONSTOP gives just MB_ICONSTOP. A null
// caption is recorded as "Error".
INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBoxTest,
    testing::Values(
        BoxCase{"Plain", "Plain.", "Moxel", MB_OK, "messagebox \"Moxel\" MB_OK \"Plain.\""},
        BoxCase{"StopOfTwoLines", "Cannot read\nthe file.", "Moxel", MB_OK | MB_ICONSTOP,
                "messagebox \"Moxel\" MB_ICONSTOP \"Cannot read\\nthe file.\""},
        BoxCase{"Exclamation", "Careful.", "Warning", MB_OK | MB_ICONEXCLAMATION,
                "messagebox \"Warning\" MB_ICONEXCLAMATION \"Careful.\""},
        BoxCase{"Information", "About.", "About Moxel", MB_ICONINFORMATION,
                "messagebox \"About Moxel\" MB_ICONINFORMATION \"About.\""},
        BoxCase{"NoCaption", "No caption.", nullptr, MB_OK,
                "messagebox \"Error\" MB_OK \"No caption.\""}),
    named_cases::ByName());

}  // namespace
