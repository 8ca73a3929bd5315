// COMMDLG: the Open dialog as the simulated desktop answers it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "named_cases.h"
#include "test_machine.h"
#include "temp_dir.h"
#include "utf8_path.h"

namespace {

using fixtures::Machine;
using fixtures::TempDir;
using layer::OpenDialogAnswer;
using named_cases::PrintTo;
using sim::EventKind;

// A path as the dialog hands it back: full, with no "." or ".." left in it.
std::string Full(const std::string& path) {
    // A relative path is completed from the current directory. The normalising works on the text
    // alone, so it also serves for paths that do not exist.
    return std::filesystem::absolute(path).lexically_normal().string();
}

// Holds pairs of description and pattern, with a null after each string. The last written null and
// the literal's own terminator together make the empty string that ends the list.
const char kFilter[] = "Cursors (*.CUR)\0*.cur\0All Files (*.*)\0*.*\0";
const char kTitle[] = "Replace Arrow";

class OpenDialogTest : public testing::Test {
protected:
    void SetUp() override {
        existing = Full(dir.file("cross.cur", std::vector<std::uint8_t>(326, 0x11)));
        missing = Full((dir.path() / "missing.cur").string());
        // The order matters: the whole buffer is marked first and the name written over its start.
        // "start.cur" takes 10 bytes with its terminator, and the rest keeps '#' for the test that
        // looks for writes past nMaxFile.
        std::memset(file, '#', sizeof file);
        std::strcpy(file, "start.cur");
        ofn = OPENFILENAME{};
        ofn.lStructSize = sizeof(OPENFILENAME);
        ofn.lpstrFilter = kFilter;
        ofn.nFilterIndex = 1;
        ofn.lpstrFile = file;
        // Counts bytes including the terminator, so the longest path that fits has 259 characters.
        ofn.nMaxFile = sizeof file;
        ofn.lpstrTitle = kTitle;
        // These are defaults. Tests that need a missing file to be accepted replace the flags
        // before they call GetOpenFileName.
        ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
    }

    // Queues what the simulated user will do in the next dialog. Answers are used in the order
    // they were added, and a dialog that finds none left is cancelled, so tests queue them before
    // the call.
    void Answer(OpenDialogAnswer::Kind kind, std::string path = "", DWORD error = 0) {
        machine.desktop.addDialogAnswer(OpenDialogAnswer{kind, std::move(path), error});
    }
    std::vector<std::string> Lines(EventKind kind) const { return machine.desktop.lines(kind); }
    // Gives the line the desktop records for one dialog. It assumes kTitle and the first filter,
    // so tests that change either must spell out their own line.
    std::string DialogLine(const std::string& initial) const {
        return std::string("dialog \"") + kTitle + "\" \"" + initial + "\" filter=1";
    }

    Machine machine;
    TempDir dir;
    std::string existing;
    std::string missing;
    char file[260];
    OPENFILENAME ofn{};
};

struct RequestCase {
    const char* name;
    // May be null, in which case the dialog is expected to be titled "Open".
    LPCSTR title;
    const char* initial;
    DWORD filterIndex;
    const char* line;
};

// Uses WithParamInterface because OpenDialogTest already derives from testing::Test, and
// TestWithParam would bring in a second copy of that base.
class OpenDialogRequestTest : public OpenDialogTest,
                              public testing::WithParamInterface<RequestCase> {};

TEST_P(OpenDialogRequestTest, DesktopRecordsTitleInitialNameAndFilter) {
    // Replaces the name from SetUp before the call, because the dialog takes its initial name from
    // the same buffer that receives the result.
    std::strcpy(file, GetParam().initial);
    ofn.lpstrTitle = GetParam().title;
    ofn.nFilterIndex = GetParam().filterIndex;
    EXPECT_FALSE(GetOpenFileName(&ofn)) << "no answer is a cancel";
    EXPECT_EQ(Lines(EventKind::OpenDialog), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Requests, OpenDialogRequestTest,
    testing::Values(
        RequestCase{"TitleAndName", kTitle, "start.cur", 1,
                    "dialog \"Replace Arrow\" \"start.cur\" filter=1"},
        RequestCase{"SecondFilter", kTitle, "", 2, "dialog \"Replace Arrow\" \"\" filter=2"},
        RequestCase{"DefaultTitle", nullptr, "*.cur", 1, "dialog \"Open\" \"*.cur\" filter=1"}),
    named_cases::ByName());

// A desktop that keeps the whole request it was given, and cancels.
struct RequestKeepingDesktop : sim::SimDesktop {
    // Kept as a copy, so the test can look at it after GetOpenFileName has returned.
    layer::OpenDialogRequest request;
    layer::OpenDialogAnswer openDialog(const layer::OpenDialogRequest& r) override {
        request = r;
        // The default answer counts as a cancel, so the call returns without needing a path.
        return {};
    }
};

TEST(OpenDialogFilterTest, FilterPairsFlagsAndOwnerReachTheDesktop) {
    RequestKeepingDesktop desktop;
    std::string problem;
    // The platform is started directly because the test supplies its own desktop. It must stay
    // alive until GetOpenFileName has returned, and problem says why if it could not start.
    auto platform = layer::Platform::Start(sim::SimMachine(), desktop, problem);
    ASSERT_TRUE(platform) << problem;
    char file[64] = "start.cur";
    OPENFILENAME ofn{};
    ofn.lStructSize = sizeof(OPENFILENAME);
    ofn.hwndOwner = 0x0123;
    ofn.lpstrFilter = kFilter;
    // Filter numbers start at 1, so this picks "All Files (*.*)". The desktop must receive the
    // number unchanged, not turned into an array index.
    ofn.nFilterIndex = 2;
    ofn.lpstrFile = file;
    ofn.nMaxFile = sizeof file;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    // The four strings of kFilter must arrive as two pairs, and the empty string at the end must
    // not become a third.
    EXPECT_EQ(desktop.request.filters,
              (std::vector<std::pair<std::string, std::string>>{{"Cursors (*.CUR)", "*.cur"},
                                                                {"All Files (*.*)", "*.*"}}));
    EXPECT_EQ(desktop.request.filterIndex, 2u);
    EXPECT_EQ(desktop.request.flags, static_cast<DWORD>(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY));
    EXPECT_EQ(desktop.request.owner, 0x0123);
    EXPECT_EQ(desktop.request.initialName, "start.cur");
}

TEST_F(OpenDialogTest, ChosenExistingFileFillsTheBuffer) {
    Answer(OpenDialogAnswer::Kind::Chosen, existing);
    EXPECT_EQ(GetOpenFileName(&ofn), TRUE);
    EXPECT_STREQ(file, existing.c_str());
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // Both offsets are positions in the returned buffer. The extension's offset points past the
    // dot, so the text there is "cur" and not ".cur".
    EXPECT_STREQ(file + ofn.nFileOffset, "cross.cur");
    EXPECT_STREQ(file + ofn.nFileExtension, "cur");
    EXPECT_EQ(Lines(EventKind::OpenDialog), std::vector<std::string>{DialogLine("start.cur")});
    EXPECT_TRUE(Lines(EventKind::MessageBox).empty());
}

// The file's name starts after the last separator: on Windows a backslash is one as much as a
// slash; elsewhere it is a character of a name like any other.
TEST_F(OpenDialogTest, TheFileNameStartsAfterTheLastSeparator) {
#ifdef _WIN32
    std::string chosen = existing;
    std::replace(chosen.begin(), chosen.end(), '/', '\\');
    const char* name = "cross.cur";
#else
    // The doubled backslash is one character in the name. This is a single file directly in the
    // temporary folder, not a file in a folder called "back".
    const std::string chosen = Full(dir.file("back\\slash.cur", std::vector<std::uint8_t>(326, 0x11)));
    const char* name = "back\\slash.cur";
#endif
    Answer(OpenDialogAnswer::Kind::Chosen, chosen);
    ASSERT_EQ(GetOpenFileName(&ofn), TRUE);
    // On POSIX, treating the backslash as a separator would give "slash.cur" here.
    EXPECT_STREQ(file + ofn.nFileOffset, name);
    EXPECT_STREQ(file + ofn.nFileExtension, "cur");
}

TEST_F(OpenDialogTest, CancelReturnsZeroWithNoErrorAndLeavesTheBuffer) {
    // The failure comes first to leave a nonzero error code behind. Without it, the zero after the
    // cancel could be a value that had simply never been set.
    Answer(OpenDialogAnswer::Kind::Failed, "", CDERR_DIALOGFAILURE);
    Answer(OpenDialogAnswer::Kind::Cancelled);
    ASSERT_FALSE(GetOpenFileName(&ofn));
    ASSERT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_DIALOGFAILURE));
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u) << "the earlier failure's code is still reported";
    EXPECT_STREQ(file, "start.cur");
    // Two calls gave two dialogs, so neither the failure nor the cancel was asked again.
    EXPECT_EQ(Lines(EventKind::OpenDialog).size(), 2u);
}

struct FailureCase {
    const char* name;
    DWORD code;
};

class OpenDialogFailureTest : public OpenDialogTest,
                              public testing::WithParamInterface<FailureCase> {};

TEST_P(OpenDialogFailureTest, FailureReturnsZeroWithItsCode) {
    // The code is passed through as given, so the same steps serve for general dialog errors and
    // for file name errors.
    Answer(OpenDialogAnswer::Kind::Failed, "", GetParam().code);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), GetParam().code);
    EXPECT_STREQ(file, "start.cur");
    EXPECT_EQ(Lines(EventKind::OpenDialog).size(), 1u) << "a failure is not asked again";

    // The next successful call reports no error.
    Answer(OpenDialogAnswer::Kind::Chosen, existing);
    // Uses the same structure and buffer as the failed call, which must have left both fit for
    // another try.
    EXPECT_TRUE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Codes, OpenDialogFailureTest,
                         testing::Values(FailureCase{"CDERR_DIALOGFAILURE", CDERR_DIALOGFAILURE},
                                         FailureCase{"CDERR_INITIALIZATION", CDERR_INITIALIZATION},
                                         FailureCase{"FNERR_SUBCLASSFAILURE", FNERR_SUBCLASSFAILURE},
                                         FailureCase{"FNERR_INVALIDFILENAME", FNERR_INVALIDFILENAME}),
                         named_cases::ByName());

TEST_F(OpenDialogTest, FileMustExistRefusesAMissingFileAndAsksAgain) {
    // Both answers are used up by one call: the missing file is refused inside it, and the dialog
    // is shown again.
    Answer(OpenDialogAnswer::Kind::Chosen, missing);
    Answer(OpenDialogAnswer::Kind::Chosen, existing);
    EXPECT_EQ(GetOpenFileName(&ofn), TRUE);
    EXPECT_STREQ(file, existing.c_str());
    EXPECT_EQ(CommDlgExtendedError(), 0u);

    // The second dialog starts with the refused path, so the user can correct it instead of typing
    // it anew.
    EXPECT_EQ(Lines(EventKind::OpenDialog),
              (std::vector<std::string>{DialogLine("start.cur"), DialogLine(missing)}));
    auto boxes = Lines(EventKind::MessageBox);
    ASSERT_EQ(boxes.size(), 1u);
    const std::string prefix = std::string("messagebox \"") + kTitle + "\" MB_ICONEXCLAMATION \"";
    // rfind with position 0 looks at the start of the string alone, which makes this a test for
    // the prefix. The wording of the message stays free as long as it names the file.
    EXPECT_EQ(boxes[0].rfind(prefix, 0), 0u) << boxes[0];
    EXPECT_NE(boxes[0].find(missing), std::string::npos) << boxes[0];
    // The message box comes between the two dialogs.
    const auto& events = machine.desktop.events();
    // Dialog, message box, dialog: counting the lines of each kind would not show this order.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].kind, EventKind::MessageBox);
}

TEST_F(OpenDialogTest, FileMustExistRefusalThenCancelReturnsZero) {
    // With one answer queued, the second dialog finds none and is cancelled. This ends the call
    // after the refusal.
    Answer(OpenDialogAnswer::Kind::Chosen, missing);
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    // The refused path was offered in the second dialog but must not have been copied to the
    // caller's buffer.
    EXPECT_STREQ(file, "start.cur");
    EXPECT_EQ(Lines(EventKind::MessageBox).size(), 1u);
    EXPECT_EQ(Lines(EventKind::OpenDialog).size(), 2u);
}

TEST_F(OpenDialogTest, WithoutFileMustExistAMissingFileIsTaken) {
    // Drops both must-exist flags, so the missing path is taken without a message box or a second
    // dialog.
    ofn.Flags = OFN_HIDEREADONLY;
    Answer(OpenDialogAnswer::Kind::Chosen, missing);
    EXPECT_EQ(GetOpenFileName(&ofn), TRUE);
    EXPECT_STREQ(file, missing.c_str());
    EXPECT_TRUE(Lines(EventKind::MessageBox).empty());
    EXPECT_EQ(Lines(EventKind::OpenDialog).size(), 1u);
}

enum class Typed { Relative, DotDot, Dot };

struct TypedCase {
    const char* name;
    Typed typed;
    DWORD flags;
};

class OpenDialogFullPathTest : public OpenDialogTest,
                               public testing::WithParamInterface<TypedCase> {};

TEST_P(OpenDialogFullPathTest, WhateverTheUserTypedAFullPathComesBack) {
    std::string typed, expected;
    switch (GetParam().typed) {
    case Typed::Relative:
        typed = "picked.cur";
        // A bare name is completed from the current directory. No such file is needed, since this
        // case leaves out OFN_FILEMUSTEXIST.
        expected = (std::filesystem::current_path() / "picked.cur").string();
        break;
    case Typed::DotDot:
        // The folder has to exist because the typed path goes through it, and on POSIX a path with
        // "sub/.." cannot be followed without it.
        dir.dir("sub");
        typed = (dir.path() / "sub" / ".." / "cross.cur").string();
        // Once "sub/.." is removed, the path is that of the file made in SetUp, so the must-exist
        // check is met.
        expected = existing;
        break;
    case Typed::Dot:
        typed = (dir.path() / "." / "cross.cur").string();
        expected = existing;
        break;
    }
    ofn.Flags = GetParam().flags;
    Answer(OpenDialogAnswer::Kind::Chosen, typed);
    EXPECT_EQ(GetOpenFileName(&ofn), TRUE);
    EXPECT_EQ(std::string(file), expected);
    // The offset must fit the full path that was returned. An offset worked out on the typed text
    // would be wrong, for example 0 for "picked.cur".
    EXPECT_STREQ(file + ofn.nFileOffset, std::filesystem::path(expected).filename().string().c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Typed, OpenDialogFullPathTest,
    testing::Values(TypedCase{"Relative", Typed::Relative, OFN_HIDEREADONLY},
                    TypedCase{"DotDot", Typed::DotDot, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY},
                    TypedCase{"Dot", Typed::Dot, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST}),
    named_cases::ByName());

TEST_F(OpenDialogTest, RefusedRelativeNameIsOfferedAgainAsAFullPath) {
    // The name must not exist in the directory the tests run from, or it would be accepted at
    // once.
    Answer(OpenDialogAnswer::Kind::Chosen, "no-such-file-here.cur");
    EXPECT_FALSE(GetOpenFileName(&ofn));
    const std::string full = (std::filesystem::current_path() / "no-such-file-here.cur").string();
    // The name is completed before it is offered again, so the second dialog shows the full path
    // and not the text that was typed.
    EXPECT_EQ(Lines(EventKind::OpenDialog),
              (std::vector<std::string>{DialogLine("start.cur"), DialogLine(full)}));
}

TEST_F(OpenDialogTest, TheBufferMustHoldTheFullPathNotWhatWasTyped) {
    // Without this the missing file would be refused first, and the size of the buffer would not
    // come into play.
    ofn.Flags = OFN_HIDEREADONLY;
    Answer(OpenDialogAnswer::Kind::Chosen, "p.cur");
    ofn.nMaxFile = 6;  // room for "p.cur" and its terminator only
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
}

struct BufferCase {
    int spare;  // nMaxFile less the chosen path's length
    BOOL result;

    // Test names cannot contain a minus sign, so the number goes through named_cases::Number
    // instead of being printed directly.
    std::string name() const { return "Spare" + named_cases::Number(spare); }
};

class OpenDialogBufferTest : public OpenDialogTest,
                             public testing::WithParamInterface<BufferCase> {};

TEST_P(OpenDialogBufferTest, PathLongerThanTheBufferGivesBufferTooSmall) {
    Answer(OpenDialogAnswer::Kind::Chosen, existing);
    // The sum is done in int so that a negative spare works, and then cast: a 40-character path
    // with spare -1 gives 39. With spare 1 the path must have fewer than 260 characters to stay
    // within file.
    ofn.nMaxFile = static_cast<DWORD>(static_cast<int>(existing.size()) + GetParam().spare);
    EXPECT_EQ(GetOpenFileName(&ofn), GetParam().result);
    if (GetParam().result) {
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_STREQ(file, existing.c_str());
    } else {
        // A spare of 0 has room for the characters but not for the terminator, so it counts as too
        // small.
        EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
        // Nothing is written past the buffer the structure gives.
        for (std::size_t i = ofn.nMaxFile; i < sizeof file; ++i)
            ASSERT_EQ(file[i], '#') << "byte " << i;
    }
}

// The pair 1 and 0 marks the exact limit, and the negative values check lengths below it.
INSTANTIATE_TEST_SUITE_P(Sizes, OpenDialogBufferTest,
                         testing::Values(BufferCase{1, TRUE}, BufferCase{0, FALSE},
                                         BufferCase{-1, FALSE}, BufferCase{-10, FALSE}),
                         named_cases::ByName());

struct StructSizeCase {
    const char* name;
    DWORD size;
};

class OpenDialogStructSizeTest : public OpenDialogTest,
                                 public testing::WithParamInterface<StructSizeCase> {};

TEST_P(OpenDialogStructSizeTest, WrongStructSizeGivesStructSizeErrorWithoutADialog) {
    // A good answer is waiting, so the call would succeed if it got as far as the dialog. The
    // failure can then come only from the size check.
    Answer(OpenDialogAnswer::Kind::Chosen, existing);
    ofn.lStructSize = GetParam().size;
    EXPECT_FALSE(GetOpenFileName(&ofn));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    // The size must be checked before the desktop is asked, because the other fields cannot be
    // relied on when the structure's layout is in doubt.
    EXPECT_TRUE(Lines(EventKind::OpenDialog).empty());
    EXPECT_STREQ(file, "start.cur");
}

// A structure that is too large is refused as well as one that is too small: the size must match
// exactly.
INSTANTIATE_TEST_SUITE_P(
    Sizes, OpenDialogStructSizeTest,
    testing::Values(StructSizeCase{"Zero", 0},
                    StructSizeCase{"OneByteShort", static_cast<DWORD>(sizeof(OPENFILENAME) - 1)},
                    StructSizeCase{"FourBytesOver", static_cast<DWORD>(sizeof(OPENFILENAME) + 4)}),
    named_cases::ByName());

// ---- Where the file name begins ----

struct SeparatorCase {
    const char* name;
    const char* path;
    // Counted from zero: in "/cursors/cross.cur" the last slash is at 8, so the name begins at 9.
    // A path without a separator gives 0, and one that ends in a separator gives its own length.
    std::size_t offset;  // where the name begins on this platform
};

class FileNameOffsetTest : public testing::TestWithParam<SeparatorCase> {};

TEST_P(FileNameOffsetTest, FollowsThePlatformsLastSeparator) {
    // The function works on the text alone, so no machine is started and the paths need not exist.
    EXPECT_EQ(layer::FileNameOffset(GetParam().path), GetParam().offset);
}

#ifdef _WIN32
// Both separate the file name on Windows.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameOffsetTest,
    testing::Values(SeparatorCase{"Backslashes", "C:\\cursors\\cross.cur", 11},
                    SeparatorCase{"Slashes", "C:/cursors/cross.cur", 11},
                    SeparatorCase{"SlashAfterBackslash", "C:\\cursors/sub/cross.cur", 15},
                    SeparatorCase{"BackslashAfterSlash", "C:/cursors\\sub\\cross.cur", 15},
                    SeparatorCase{"NameAlone", "cross.cur", 0},
                    SeparatorCase{"FolderEndingInASeparator", "C:\\cursors\\", 11}),
    named_cases::ByName());
#else
// On POSIX "\\" is a character of names like any other.
INSTANTIATE_TEST_SUITE_P(
    Paths, FileNameOffsetTest,
    testing::Values(SeparatorCase{"Slashes", "/cursors/cross.cur", 9},
                    SeparatorCase{"BackslashInTheName", "/cursors/back\\slash.cur", 9},
                    SeparatorCase{"BackslashesAlone", "back\\slash\\cross.cur", 0},
                    SeparatorCase{"NameAlone", "cross.cur", 0},
                    SeparatorCase{"FolderEndingInASlash", "/cursors/", 9}),
    named_cases::ByName());
#endif

// The offset the program reads its file name at, for a file chosen in the dialog.
TEST_F(OpenDialogTest, TheFileOffsetFollowsThePlatformsSeparators) {
    // Made before the file that is placed in it below.
    dir.dir("sub");
#ifdef _WIN32
    // Typed with both separators: the name is after the last of either.
    const std::string chosen = Full(dir.file("sub\\picked.cur", std::vector<std::uint8_t>(326, 0x11)));
    // The typed path mixes both separators, while the expected one has been normalised. They name
    // the same file but differ as text.
    const std::string typed = (dir.path().string() + "/sub\\picked.cur");
    const std::string name = "picked.cur";
#else
    // A name holding a backslash is one name.
    const std::string chosen = Full(dir.file("sub/back\\slash.cur", std::vector<std::uint8_t>(326, 0x11)));
    // The typed path is already full, so it must come back unchanged, with the backslash kept as
    // part of the name.
    const std::string typed = chosen;
    const std::string name = "back\\slash.cur";
#endif
    Answer(OpenDialogAnswer::Kind::Chosen, typed);
    ASSERT_EQ(GetOpenFileName(&ofn), TRUE);
    // The buffer is compared before the offsets, since they have meaning only as positions in this
    // exact text.
    EXPECT_EQ(std::string(file), chosen);
    EXPECT_STREQ(file + ofn.nFileOffset, name.c_str());
    EXPECT_STREQ(file + ofn.nFileExtension, "cur");
}

}  // namespace
