// SHELL: the files a user drops on a window, handed to it as WM_DROPFILES.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "named_cases.h"
#include "temp_dir.h"
#include "test_machine.h"
#include "utf8_path.h"

namespace {

using fixtures::Machine;
using named_cases::PrintTo;
using sim::EventKind;

// The window procedure is a plain function with no way to reach the fixture, so what it records
// lives in a global. SetUp empties it, or drops from an earlier test would be counted in the next.
std::vector<WPARAM> g_drops;  // the wParam of each WM_DROPFILES the window got

// Records the drop without calling DragFinish, so the handle is still live after DispatchMessage
// returns and the test can query it or release it itself. Other messages take their default
// course.
LRESULT CALLBACK DropProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_DROPFILES) {
        g_drops.push_back(wParam);
        return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
}

// The machine is a member and so is built before SetUp runs, which means RegisterClass has a
// platform to register with. A new machine for each test also means the same class name can be
// registered each time.
class DropTest : public testing::Test {
protected:
    void SetUp() override {
        g_drops.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = DropProc;
        wc.lpszClassName = "DropTestWindow";
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // Whether the window takes drops depends on exStyle alone: WS_EX_ACCEPTFILES or nothing. The
    // class is already registered, so a test may call this more than once. Failures are reported
    // with EXPECT because ASSERT cannot be used in a function that returns a value.
    HWND MakeWindow(DWORD exStyle) {
        HWND hwnd = CreateWindowEx(exStyle, "DropTestWindow", "Moxel", WS_OVERLAPPEDWINDOW, 0, 0,
                                   0, 0, NULL, NULL, NULL, nullptr);
        EXPECT_NE(hwnd, 0);
        ShowWindow(hwnd, SW_SHOWMINNOACTIVE);
        return hwnd;
    }

    // The drop's handle, as the window got it from a user who dropped `paths` on it.
    HDROP Dropped(const std::vector<std::string>& paths) {
        HWND hwnd = MakeWindow(WS_EX_ACCEPTFILES);
        // The drop is only queued here. The procedure does not see it until the message has been
        // got and dispatched below.
        EXPECT_TRUE(machine.system.dropFiles(hwnd, paths));
        MSG msg{};
        EXPECT_TRUE(GetMessage(&msg, NULL, 0, 0));
        DispatchMessage(&msg);
        // Exactly one drop may have arrived since SetUp, so this helper can be used once in a
        // test.
        EXPECT_EQ(g_drops.size(), 1u);
        // Zero stands for a drop that did not arrive. Callers assert on it before querying the
        // handle.
        return g_drops.empty() ? 0 : static_cast<HDROP>(g_drops[0]);
    }

    // The one name of a drop the window got.
    std::string OnlyName(WPARAM drop) {
        const auto hdrop = static_cast<HDROP>(drop);
        EXPECT_EQ(DragQueryFile(hdrop, 0xFFFF, NULL, 0), 1u);
        // With no buffer the call gives the length without the terminator, hence the extra byte.
        // The second call returns the characters copied, and resizing to that takes the terminator
        // off again: "/tmp/a.cur" gives 10, a buffer of 11, then a string of 10.
        std::string name(DragQueryFile(hdrop, 0, NULL, 0) + 1, '\0');
        name.resize(DragQueryFile(hdrop, 0, name.data(), static_cast<UINT>(name.size())));
        return name;
    }

    Machine machine;
};

// Follows a drop the whole way: the user acts while the program waits, the message is queued, got
// and dispatched, and the handle in wParam answers for both files.
TEST_F(DropTest, WindowAcceptingFilesGetsWmDropFilesWithTheDropInWParam) {
    HWND hwnd = MakeWindow(WS_EX_ACCEPTFILES);
    // Creating and showing the window is enough for the desktop to be told that it accepts drops.
    EXPECT_EQ(machine.desktop.lines(EventKind::AcceptsDrops),
              std::vector<std::string>{"accepts drops"});
    bool accepted = false;
    // The action runs inside GetMessage, once nothing is queued. It writes to a local captured by
    // reference, so accepted means something only after that call.
    machine.desktop.addUserAction([&](layer::User& s) {
        accepted = s.dropFiles(hwnd, {"/tmp/one.cur", "/tmp/two.cur"});
    });

    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, NULL, 0, 0));
    EXPECT_TRUE(accepted);
    EXPECT_EQ(msg.hwnd, hwnd);
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_DROPFILES));
    DispatchMessage(&msg);
    ASSERT_EQ(g_drops.size(), 1u);
    EXPECT_EQ(g_drops[0], msg.wParam);
    EXPECT_EQ(DragQueryFile(static_cast<HDROP>(g_drops[0]), 0xFFFF, NULL, 0), 2u);
}

// A refused drop leaves no trace: dropFiles returns false, no message is queued and no drop is
// kept that somebody would have to release.
TEST_F(DropTest, WindowWithoutAcceptFilesIsNotOfferedTheDrop) {
    HWND hwnd = MakeWindow(0);
    EXPECT_TRUE(machine.desktop.lines(EventKind::AcceptsDrops).empty());
    EXPECT_FALSE(machine.system.dropFiles(hwnd, {"/tmp/one.cur"}));
    EXPECT_TRUE(machine.system.queue.empty());
    EXPECT_TRUE(machine.system.drops.empty());
    // A handle that belongs to no window is refused in the same way.
    EXPECT_FALSE(machine.system.dropFiles(static_cast<HWND>(hwnd + 0x50), {"/tmp/one.cur"}));
    EXPECT_TRUE(g_drops.empty());
}

// The empty name is included because its length, 0, is also the answer for an index out of range.
// Only the count of 3 shows that it is there.
TEST_F(DropTest, CountAndLengthsWithoutABuffer) {
    const std::vector<std::string> names{"/tmp/a.cur", "/home/user/cursors/longer name.cur", ""};
    HDROP hdrop = Dropped(names);
    ASSERT_NE(hdrop, 0);
    EXPECT_EQ(DragQueryFile(hdrop, 0xFFFF, NULL, 0), 3u);
    char buffer[8];
    // The filler makes any byte that was written stand out from those left alone.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(DragQueryFile(hdrop, 0xFFFF, buffer, sizeof buffer), 3u);
    EXPECT_EQ(buffer[0], '#') << "the count copies nothing";
    for (UINT i = 0; i < names.size(); ++i)
        EXPECT_EQ(DragQueryFile(hdrop, i, NULL, 0), names[i].size()) << "file " << i;
}

// One call of DragQueryFile: which file, how much room the caller claims to have, and what must
// then be in the buffer.
struct CopyCase {
    UINT index;
    UINT cb;
    const char* expected;

    // Gives names such as File1Room21, which differ as long as no two cases share both index and
    // room.
    std::string name() const { return "File" + std::to_string(index) + "Room" + std::to_string(cb); }
};

// DropTest is already a testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class DropCopyTest : public DropTest, public testing::WithParamInterface<CopyCase> {};

// The room counts the terminator while the return value does not. With room for 21, the 21
// characters of "/home/user/longer.cur" are cut to 20 and the call returns 20.
TEST_P(DropCopyTest, CopiesTheNameCutToFitWithItsTerminator) {
    HDROP hdrop = Dropped({"/tmp/a.cur", "/home/user/longer.cur"});
    ASSERT_NE(hdrop, 0);
    char buffer[64];
    std::memset(buffer, '#', sizeof buffer);
    const std::string expected = GetParam().expected;
    EXPECT_EQ(DragQueryFile(hdrop, GetParam().index, buffer, GetParam().cb), expected.size());
    // strnlen keeps the read inside the buffer even if no terminator was written.
    EXPECT_EQ(std::string(buffer, strnlen(buffer, sizeof buffer)), expected);
    EXPECT_EQ(buffer[expected.size()], '\0');
    // The buffer really holds 64 bytes whatever room was claimed, so a write beyond the terminator
    // lands on filler and is seen here.
    for (std::size_t i = expected.size() + 1; i < sizeof buffer; ++i)
        ASSERT_EQ(buffer[i], '#') << "byte " << i << " written past the name";
}

// Room for 22 and 21 lies on either side of an exact fit for the second name. Room for 1 holds the
// terminator alone, so the name is empty and the result 0.
INSTANTIATE_TEST_SUITE_P(Buffers, DropCopyTest,
                         testing::Values(CopyCase{0, 64, "/tmp/a.cur"},
                                         CopyCase{1, 64, "/home/user/longer.cur"},
                                         CopyCase{1, 22, "/home/user/longer.cur"},
                                         CopyCase{1, 21, "/home/user/longer.cu"},
                                         CopyCase{0, 5, "/tmp"}, CopyCase{0, 2, "/"},
                                         CopyCase{0, 1, ""}),
                         named_cases::ByName());

TEST_F(DropTest, IndexOutOfRangeGivesZeroAndCopiesNothing) {
    HDROP hdrop = Dropped({"/tmp/a.cur", "/tmp/b.cur"});
    ASSERT_NE(hdrop, 0);
    // With two files, 2 is the first index past the end. 0xFFFE is the last one before 0xFFFF,
    // which asks for the count instead of a file.
    for (UINT index : {2u, 3u, 0x7FFFu, 0xFFFEu}) {
        char buffer[16];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(DragQueryFile(hdrop, index, buffer, sizeof buffer), 0u) << "index " << index;
        EXPECT_EQ(DragQueryFile(hdrop, index, NULL, 0), 0u) << "index " << index;
        EXPECT_EQ(buffer[0], '#') << "index " << index;
    }
}

TEST_F(DropTest, AfterDragFinishTheHandleGivesNothing) {
    HDROP hdrop = Dropped({"/tmp/a.cur"});
    ASSERT_NE(hdrop, 0);
    // The handle has to answer before it is released, or the zeros below would prove nothing about
    // DragFinish.
    ASSERT_EQ(DragQueryFile(hdrop, 0xFFFF, NULL, 0), 1u);
    DragFinish(hdrop);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(DragQueryFile(hdrop, 0xFFFF, NULL, 0), 0u);
    EXPECT_EQ(DragQueryFile(hdrop, 0, NULL, 0), 0u);
    EXPECT_EQ(DragQueryFile(hdrop, 0, buffer, sizeof buffer), 0u);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(DragQueryFile(0, 0xFFFF, NULL, 0), 0u) << "no drop at all";
}

// Both drops are queued before either is got, so two are live at once and must not share a handle.
TEST_F(DropTest, EachDropHasItsOwnHandle) {
    HWND hwnd = MakeWindow(WS_EX_ACCEPTFILES);
    ASSERT_TRUE(machine.system.dropFiles(hwnd, {"/tmp/first.cur"}));
    ASSERT_TRUE(machine.system.dropFiles(hwnd, {"/tmp/second.cur", "/tmp/third.cur"}));
    MSG msg{};
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(GetMessage(&msg, NULL, 0, 0));
        DispatchMessage(&msg);
    }
    ASSERT_EQ(g_drops.size(), 2u);
    ASSERT_NE(g_drops[0], g_drops[1]);
    // Releasing the first drop before reading the second shows that their lifetimes are separate.
    DragFinish(static_cast<HDROP>(g_drops[0]));
    char buffer[32];
    EXPECT_EQ(DragQueryFile(static_cast<HDROP>(g_drops[1]), 0xFFFF, NULL, 0), 2u);
    // Index 1 is the second name of the second drop, "/tmp/third.cur", 14 characters without the
    // terminator.
    EXPECT_EQ(DragQueryFile(static_cast<HDROP>(g_drops[1]), 1, buffer, sizeof buffer), 14u);
    EXPECT_STREQ(buffer, "/tmp/third.cur");
}

// ---- The file a platform starts its next instance with ----

// Dropped when the loop first finds nothing queued, after what was queued and before the user is
// asked; once, whatever the loop waits for after.
TEST_F(DropTest, TheStartFileIsDroppedWhenTheQueueFirstRunsDryThenForgotten) {
    HWND hwnd = MakeWindow(WS_EX_ACCEPTFILES);
    const std::string path = (std::filesystem::temp_directory_path() / "start.cur").string();
    // The expected name is built through the same UTF-8 conversion that names handed to the
    // program are compared in.
    const std::string absolute = layer::Utf8OfPath(std::filesystem::absolute(path));
    machine.platform->dropAtStart(path);
    // Posted after the start file was given, yet it has to come out first: the file waits for an
    // empty queue and does not join it at once.
    machine.system.post(hwnd, WM_NULL, 7, 0);
    std::vector<std::size_t> dropsWhenAsked;
    // Each action notes how many drops the window had received when the user was asked, which
    // fixes the order of drop and user.
    for (int i = 0; i < 2; ++i)
        machine.desktop.addUserAction([&](layer::User&) { dropsWhenAsked.push_back(g_drops.size()); });

    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, NULL, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_NULL)) << "what was queued comes first";
    // The start file does not become a drop until the queue is empty, so no handle exists for it
    // yet.
    EXPECT_TRUE(machine.system.drops.empty());
    ASSERT_TRUE(GetMessage(&msg, NULL, 0, 0));
    EXPECT_EQ(msg.hwnd, hwnd);
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_DROPFILES));
    EXPECT_TRUE(dropsWhenAsked.empty()) << "the user was asked before the start file was dropped";
    DispatchMessage(&msg);
    ASSERT_EQ(g_drops.size(), 1u);
    EXPECT_EQ(OnlyName(g_drops[0]), absolute);
    DragFinish(static_cast<HDROP>(g_drops[0]));

    // The user acts twice, doing nothing the program hears of, then goes: no drop comes again.
    while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
    // Both actions ran after the one drop had been dispatched. A second drop between them would
    // have made the last number 2.
    EXPECT_EQ(dropsWhenAsked, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(g_drops.size(), 1u);
    EXPECT_TRUE(machine.system.drops.empty());
}

// A relative name is taken from the current folder when it is given, as UTF-8 throughout.
TEST_F(DropTest, ARelativeStartFileIsMadeAbsoluteFromTheFolderItWasGivenIn) {
    HWND hwnd = MakeWindow(WS_EX_ACCEPTFILES);
    fixtures::TempDir given, later;
    // The name holds a two-byte UTF-8 character, so a conversion that treats bytes as characters
    // would change it.
    const std::string relative = "Zeiger-\xC3\xA4.cur";
    {
        // The guard needs a name: an unnamed temporary would be destroyed before the call on the
        // next line.
        fixtures::InFolder in(given.path());
        machine.platform->dropAtStart(relative);
    }
    // Another folder is current while the loop runs, so a name resolved only at the drop would
    // come out under the wrong one.
    fixtures::InFolder elsewhere(later.path());
    MSG msg{};
    ASSERT_TRUE(GetMessage(&msg, NULL, 0, 0));
    ASSERT_EQ(msg.message, static_cast<UINT>(WM_DROPFILES));
    EXPECT_EQ(msg.hwnd, hwnd);
    DispatchMessage(&msg);
    ASSERT_EQ(g_drops.size(), 1u);
    const std::string name = OnlyName(g_drops[0]);
    EXPECT_EQ(layer::PathOfUtf8(name), given.path() / layer::PathOfUtf8(relative)) << name;
    EXPECT_TRUE(layer::PathOfUtf8(name).is_absolute()) << name;
}

// With no window taking drops when the loop first waits, the file is forgotten: a window that
// takes them later is not given it.
TEST_F(DropTest, WithNoWindowTakingDropsTheStartFileIsForgotten) {
    MakeWindow(0);
    machine.platform->dropAtStart("/tmp/start.cur");
    HWND later = 0;
    // This window is made inside GetMessage, when the user is asked. By then the queue has already
    // run dry once and the start file has had its only chance.
    machine.desktop.addUserAction([&](layer::User&) { later = MakeWindow(WS_EX_ACCEPTFILES); });
    MSG msg{};
    while (GetMessage(&msg, NULL, 0, 0)) DispatchMessage(&msg);
    // Shows that the action did run, without which the empty lists below would say nothing.
    EXPECT_NE(later, 0);
    EXPECT_TRUE(g_drops.empty());
    EXPECT_TRUE(machine.system.drops.empty());
}

}  // namespace
