// The recording seam in place of SetSystemCursor: what the desktop would give Windows, written
// as Windows made it, to a file of the user's naming; and the texts at Windows' edge.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "arrow_record.h"
#include "cursor_scale.h"
#include "cursor_size.h"
#include "cursorart.h"
#include "cursorlayout.h"
#include "named_cases.h"
#include "native/cursor.h"
#include "native/process.h"
#include "native/wide.h"
#include "win32desktop.h"

namespace {

namespace fs = std::filesystem;

// A folder of the test's own, with a name that is not of the ANSI code page.
class RecordFolder {
public:
    RecordFolder() {
        const std::string unique =
            "moxel-win32-test-" +
            std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
        path_ = fs::temp_directory_path() / fs::path(u8"Zeiger-ä") / unique;
        fs::create_directories(path_);
    }
    ~RecordFolder() {
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // As MOXEL is given it: UTF-8.
    std::string file(const char8_t* name) const {
        const std::u8string utf8 = (path_ / fs::path(name)).u8string();
        return std::string(utf8.begin(), utf8.end());
    }
    std::string read(const char8_t* name) const {
        std::ifstream in(path_ / fs::path(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    fs::path path_;
};

cursorart::Art Cross() {
    cursorart::Art art{std::vector<std::string>(32, std::string(32, '.')), 15, 15};
    for (int i = 0; i < 32; ++i) {
        art.rows[15][i] = '#';
        art.rows[i][15] = i % 2 ? 'O' : '~';
    }
    return art;
}

// Every kind of pixel beside every other, the hot spot at the last column.
cursorart::Art Checks() {
    cursorart::Art art{{}, 31, 0};
    for (int y = 0; y < 32; ++y) {
        std::string row;
        for (int x = 0; x < 32; ++x) row += "#O.~"[(x + y) % 4];
        art.rows.push_back(row);
    }
    return art;
}

TEST(DesktopWithRecord, RecordsEachArrowAsWindowsMadeItAndTheRestoreInPlaceOfEither) {
    RecordFolder folder;
    const std::string path = folder.file(u8"Pfeile-ä.txt");
    const std::vector<BYTE> initial = cursorart::ToShape(cursorart::ClassicArrow());
    win32::Win32Desktop desktop(initial, win32::ArrowRecord(path), nullptr);

    desktop.arrowRedrawn(cursorart::ToShape(Cross()));
    desktop.arrowRedrawn(cursorart::ToShape(cursorart::ClassicArrow()));
    desktop.arrowRedrawn(cursorart::ToShape(Cross()));
    desktop.arrowRedrawn(initial);

    const std::string cross = "arrow\n" + cursorart::Format(Cross());
    // The classic arrow is the initial one: written back, it is the user's cursors that return.
    EXPECT_EQ(folder.read(u8"Pfeile-ä.txt"), cross + "restore\n" + cross + "restore\n");
}

// The size Windows gives its own cursors at a DPI, with nothing chosen by the user: what the
// desktop takes, read from Windows here (SM_CXCURSOR for that DPI).
int NominalAt(int dpi) { return win32::UserCursorSize(dpi, native::NominalCursorSize(dpi), {}); }

struct DpiCase {
    const char* name;
    int dpi;
    int side;        // of the arrow Windows is given
    int changedDpi;  // the DPI after a move to another screen
    int changedSide;
};

class DesktopAtDpi : public testing::TestWithParam<DpiCase> {};

// Each arrow made at the size of the user's cursors, by whole pixels, its hot spot scaled; a DPI
// changed while it runs makes the arrow in place again at the new size, and nothing once the
// user's cursors are back.
TEST_P(DesktopAtDpi, RecordsEachArrowAtTheSizeOfTheUsersCursors) {
    const DpiCase& c = GetParam();
    RecordFolder folder;
    const std::string path = folder.file(u8"record.txt");
    const std::vector<BYTE> initial = cursorart::ToShape(cursorart::ClassicArrow());
    int dpi = c.dpi;
    win32::Win32Desktop desktop(initial, win32::ArrowRecord(path), nullptr,
                                [&dpi](const void*) { return NominalAt(dpi); });
    ASSERT_EQ(NominalAt(c.dpi), c.side) << "SM_CXCURSOR at " << c.dpi << " DPI";
    ASSERT_EQ(NominalAt(c.changedDpi), c.changedSide) << "SM_CXCURSOR at " << c.changedDpi << " DPI";

    desktop.arrowRedrawn(cursorart::ToShape(Cross()));
    const cursorart::Art first = cursor::ScaleArrow(Cross(), c.side);
    ASSERT_EQ(first.width(), c.side);
    std::string expected = "arrow\n" + cursorart::Format(first);
    EXPECT_EQ(folder.read(u8"record.txt"), expected);

    desktop.cursorSizeMayHaveChanged();  // nothing changed: nothing made
    EXPECT_EQ(folder.read(u8"record.txt"), expected);
    dpi = c.changedDpi;
    desktop.cursorSizeMayHaveChanged();
    if (c.changedSide != c.side)
        expected += "arrow\n" + cursorart::Format(cursor::ScaleArrow(Cross(), c.changedSide));
    EXPECT_EQ(folder.read(u8"record.txt"), expected);

    desktop.arrowRedrawn(cursorart::ToShape(Checks()));
    expected += "arrow\n" + cursorart::Format(cursor::ScaleArrow(Checks(), c.changedSide));
    desktop.arrowRedrawn(initial);
    expected += "restore\n";
    dpi = c.dpi;
    desktop.cursorSizeMayHaveChanged();  // the user's own are in place: nothing of ours to make
    EXPECT_EQ(folder.read(u8"record.txt"), expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, DesktopAtDpi,
                         testing::Values(DpiCase{"dpi96_then144", 96, 32, 144, 48},
                                         DpiCase{"dpi144_then192", 144, 48, 192, 64},
                                         DpiCase{"dpi192_then96", 192, 64, 96, 32},
                                         DpiCase{"dpi192_then144", 192, 64, 144, 48},
                                         DpiCase{"dpi144_unchanged", 144, 48, 144, 48}),
                         named_cases::ByName());

struct SizeCase {
    const char* name;
    int dpi, nominal;
    std::optional<int> pointerSize;
    int size;
};

class UsersCursorSize : public testing::TestWithParam<SizeCase> {};

TEST_P(UsersCursorSize, IsTheNominalOrThePointerSizeChosenAtTheDpi) {
    const SizeCase& c = GetParam();
    EXPECT_EQ(win32::UserCursorSize(c.dpi, c.nominal, c.pointerSize), c.size);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UsersCursorSize,
    testing::Values(SizeCase{"nominal96", 96, 32, std::nullopt, 32},
                    SizeCase{"nominal144", 144, 48, std::nullopt, 48},
                    SizeCase{"nominal192", 192, 64, std::nullopt, 64},
                    SizeCase{"chosenDefault144", 144, 48, 32, 48},
                    SizeCase{"chosen48at96", 96, 32, 48, 48},
                    SizeCase{"chosen64at144", 144, 48, 64, 96},
                    SizeCase{"chosen256at192", 192, 64, 256, 512},
                    SizeCase{"chosenSmallerThanNominal", 192, 64, 16, 64}),
    named_cases::ByName());

TEST(ArrowRecord, WritesTheInitialArrowAndTheGuardiansRestore) {
    RecordFolder folder;
    const win32::ArrowRecord record(folder.file(u8"record.txt"));
    ASSERT_TRUE(record.initial(cursorart::ToShape(Cross())));
    ASSERT_TRUE(record.guardianRestore());
    EXPECT_EQ(folder.read(u8"record.txt"),
              "initial\n" + cursorart::Format(Cross()) + "guardian restore\n");
}

TEST(ArrowRecord, FailsWhereTheFileCannotBeWritten) {
    RecordFolder folder;
    const win32::ArrowRecord record(folder.file(u8"no such folder/record.txt"));
    EXPECT_FALSE(record.arrow(cursorart::ToShape(Cross())));
    EXPECT_FALSE(record.restore());
}

TEST(ArrowRecord, WritesNothingForAShapeWindowsCannotMake) {
    RecordFolder folder;
    const win32::ArrowRecord record(folder.file(u8"record.txt"));
    std::vector<std::uint8_t> shape = cursorart::ToShape(Cross());
    shape[CS_PLANES] = 4;
    EXPECT_FALSE(record.arrow(shape));
    EXPECT_EQ(folder.read(u8"record.txt"), "");
}

struct TextCase {
    const char* name;
    std::string utf8;
    std::wstring wide;
};

using named_cases::PrintTo;

class TextAtTheEdge : public testing::TestWithParam<TextCase> {};

TEST_P(TextAtTheEdge, GoesBothWays) {
    EXPECT_EQ(native::Wide(GetParam().utf8), GetParam().wide);
    EXPECT_EQ(native::Utf8(GetParam().wide), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, TextAtTheEdge,
    testing::Values(TextCase{"Ascii", "Z:\\samples\\arrow.cur", L"Z:\\samples\\arrow.cur"},
                    TextCase{"Umlaut", "C:\\Zeiger\\Pfeil-\xC3\xA4.cur",
                             L"C:\\Zeiger\\Pfeil-\u00E4.cur"},
                    // Beyond the basic plane: a surrogate pair in UTF-16.
                    TextCase{"Emoji", "\xF0\x9F\x96\xB1.cur", L"\xD83D\xDDB1.cur"},
                    TextCase{"Empty", "", L""}),
    named_cases::ByName());

TEST(TextAtTheEdge, WhatIsNotUtf8IsNoName) {
    EXPECT_EQ(native::Wide("Pfeil-\xE4.cur"), L"");                 // Latin-1, not UTF-8
    EXPECT_EQ(native::Wide("\xC0\xAF"), L"");                       // an overlong slash
    EXPECT_EQ(native::Utf8(std::wstring(1, wchar_t(0xD800))), "");  // half a pair
}

TEST(OneInstance, TheSecondToAskFindsTheFirst) {
    const std::string name =
        "MOXEL-test-" + std::to_string(fs::file_time_type::clock::now().time_since_epoch().count());
    EXPECT_FALSE(native::AnotherInstanceRuns(name));
    EXPECT_TRUE(native::AnotherInstanceRuns(name));
}

}  // namespace
