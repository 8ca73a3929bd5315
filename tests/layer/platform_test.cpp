// Starting the platform: the machine checked before anything is written into it, handles that
// are never reissued while live, and services that harm nothing when no platform runs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "cursorlayout.h"
#include "named_cases.h"
#include "platform.h"
#include "simarrow.h"
#include "test_machine.h"

namespace {

using named_cases::PrintTo;

// An arrow's shape data: the header as given, then `length` bytes in all.
std::vector<BYTE> Shape(WORD width, WORD height, WORD rowBytes, BYTE planes, BYTE bits,
                        std::size_t length) {
    std::vector<BYTE> shape(length, 0);
    auto put = [&](std::size_t at, WORD value) {
        if (at + 1 < shape.size()) {
            shape[at] = static_cast<BYTE>(value & 0xFF);
            shape[at + 1] = static_cast<BYTE>(value >> 8);
        }
    };
    put(CS_CX, width);
    put(CS_CY, height);
    put(CS_WIDTHBYTES, rowBytes);
    if (shape.size() > CS_BITSPIXEL) {
        shape[CS_PLANES] = planes;
        shape[CS_BITSPIXEL] = bits;
    }
    return shape;
}

struct ArrowCase {
    const char* name;
    std::vector<BYTE> shape;
    bool starts;
};

class PlatformStartTest : public testing::TestWithParam<ArrowCase> {};

// A buffer shorter than its header says would be written past its end by the first file
// applied; one longer would keep bytes nobody owns. Either is refused before the model exists.
TEST_P(PlatformStartTest, TakesOnlyAnArrowAsLongAsItsHeaderSays) {
    layer::Machine machine = sim::SimMachine();
    machine.arrowShape = GetParam().shape;
    sim::SimDesktop desktop;
    std::string problem = "unchanged";
    auto platform = layer::Platform::Start(machine, desktop, problem);
    EXPECT_EQ(platform != nullptr, GetParam().starts) << problem;
    EXPECT_EQ(problem.empty(), GetParam().starts) << problem;
    EXPECT_EQ(layer::MachineProblem(machine), problem);
    if (platform) {
        EXPECT_EQ(std::vector<BYTE>(platform->user().arrowShape().begin(),
                                    platform->user().arrowShape().end()),
                  GetParam().shape);
    } else {
        EXPECT_NE(problem.find("arrow"), std::string::npos) << problem;
        EXPECT_TRUE(desktop.events().empty()) << "nothing was shown";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Arrows, PlatformStartTest,
    testing::Values(ArrowCase{"classic", sim::DrawArrow(32, 32, 1, 1), true},
                    ArrowCase{"small16x16", sim::DrawArrow(16, 16, 1, 1), true},
                    ArrowCase{"large64x64", sim::DrawArrow(64, 64, 1, 1), true},
                    ArrowCase{"fourPlanes", sim::DrawArrow(32, 32, 4, 1), true},
                    ArrowCase{"exactHeaderOnly", Shape(32, 32, 4, 1, 1, 268), true},
                    ArrowCase{"empty", {}, false},
                    ArrowCase{"shorterThanItsHeader", Shape(32, 32, 4, 1, 1, 11), false},
                    ArrowCase{"oneByteShort", Shape(32, 32, 4, 1, 1, 267), false},
                    ArrowCase{"oneByteLong", Shape(32, 32, 4, 1, 1, 269), false},
                    ArrowCase{"monochromeLengthForFourPlanes", Shape(32, 32, 4, 4, 1, 268), false},
                    ArrowCase{"rowsTooNarrowForItsWidth", Shape(32, 32, 2, 1, 1, 140), false},
                    ArrowCase{"noWidth", Shape(0, 32, 4, 1, 1, 268), false},
                    ArrowCase{"noPlanes", Shape(32, 32, 4, 0, 1, 268), false}),
    named_cases::ByName());

TEST(MachineTest, TheMachineDescribedIsTheOneTheProgramSees) {
    layer::Machine machine = sim::SimMachine();
    machine.version = layer::VersionWord(3, 11);
    machine.localHeapBytes = 256;
    machine.failing = {layer::Service::LocalAlloc};
    fixtures::Machine running(machine);
    EXPECT_EQ(GetVersion(), 0x05000B03u);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 16), 0) << "LocalAlloc was made to fail";
    EXPECT_NE(running.system.localHeap.address(255), nullptr);
    EXPECT_EQ(running.system.localHeap.address(256), nullptr) << "the heap is 256 bytes";
}

// Near offsets reach 64 KiB: a larger heap is refused before the model exists.
TEST(MachineTest, ALocalHeapLargerThanASegmentIsRefused) {
    for (const DWORD bytes : {DWORD{0x10000}, DWORD{0x10001}, DWORD{0x100000}}) {
        layer::Machine machine = sim::SimMachine();
        machine.localHeapBytes = bytes;
        sim::SimDesktop desktop;
        std::string problem;
        auto platform = layer::Platform::Start(machine, desktop, problem);
        EXPECT_EQ(platform != nullptr, bytes <= 0x10000) << bytes << ": " << problem;
        if (!platform) {
            EXPECT_NE(problem.find("local heap"), std::string::npos) << problem;
        }
    }
}

TEST(VersionWordTest, PutsMinorInTheHighByteOfTheLowWordOverDos5) {
    EXPECT_EQ(layer::VersionWord(3, 10), 0x05000A03u);
    EXPECT_EQ(layer::VersionWord(3, 0), 0x05000003u);
    EXPECT_EQ(layer::VersionWord(3, 11), 0x05000B03u);
}

// No platform runs: each service fails or does nothing, and none reaches a machine that is gone.
TEST(NoPlatformTest, ServicesHarmNothing) {
    {
        fixtures::Machine gone;
    }
    EXPECT_EQ(GetVersion(), 0u);
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Stray";
    EXPECT_EQ(RegisterClass(&wc), 0);
    EXPECT_EQ(CreateWindow("Stray", "Stray", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 8), 0);
    EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 8), 0);
    EXPECT_EQ(LoadCursor(NULL, IDC_ARROW), 0);
    EXPECT_EQ(GlobalLock(LoadCursor(NULL, IDC_ARROW)), nullptr);
    BYTE byte = 0;
    EXPECT_EQ(_llseek(5, 0, 2), HFILE_ERROR);
    EXPECT_EQ(_hread(5, &byte, 1), HFILE_ERROR);
    EXPECT_EQ(MessageBox(NULL, "text", "caption", MB_OK), 0);
    MSG msg{};
    EXPECT_FALSE(GetMessage(&msg, NULL, 0, 0)) << "no user comes: the session ends";
}

// Handles that live (the arrow, a class, a window, its menu, a drop) are never handed out again,
// however many come and go after them.
TEST(HandleTest, LiveHandlesAreNeverReissued) {
    fixtures::Machine machine;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Lives";
    ATOM atom = RegisterClass(&wc);
    ASSERT_NE(atom, 0);
    HWND hwnd = CreateWindowEx(WS_EX_ACCEPTFILES, "Lives", "Lives", WS_SYSMENU | WS_VISIBLE, 0, 0,
                               0, 0, NULL, NULL, NULL, nullptr);
    ASSERT_NE(hwnd, 0);
    HMENU hmenu = GetSystemMenu(hwnd, FALSE);
    ASSERT_NE(hmenu, 0);
    ASSERT_TRUE(machine.system.dropFiles(hwnd, {"/kept.cur"}));
    HDROP kept = machine.system.queue.back().wParam;
    machine.system.queue.clear();
    const std::set<HANDLE> live{LoadCursor(NULL, IDC_ARROW), atom, hwnd, hmenu, kept};
    ASSERT_EQ(live.size(), 5u);

    // Far more drops than there are handles, each released at once: the counter comes round.
    std::set<HANDLE> seen;
    for (int i = 0; i < 0x10000 + 100; ++i) {
        ASSERT_TRUE(machine.system.dropFiles(hwnd, {"/passing.cur"}));
        HDROP passing = machine.system.queue.back().wParam;
        machine.system.queue.clear();
        ASSERT_FALSE(live.contains(passing)) << "handle " << passing << " reissued at drop " << i;
        seen.insert(passing);
        DragFinish(passing);
    }
    EXPECT_GT(seen.size(), 0xF000u) << "the counter went round all handles";
    EXPECT_EQ(DragQueryFile(kept, 0xFFFF, NULL, 0), 1u) << "the live drop is still its own";
    EXPECT_EQ(GetSystemMenu(hwnd, FALSE), hmenu);
}

// Once every handle is live, none is made up: what would need one fails.
TEST(HandleTest, NoneIsMadeUpWhenAllAreTaken) {
    fixtures::Machine machine;
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "Full";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = CreateWindowEx(WS_EX_ACCEPTFILES, "Full", "Full", WS_VISIBLE, 0, 0, 0, 0, NULL,
                               NULL, NULL, nullptr);
    ASSERT_NE(hwnd, 0);
    std::set<HANDLE> drops;
    while (machine.system.dropFiles(hwnd, {}))
        ASSERT_TRUE(drops.insert(machine.system.queue.back().wParam).second) << "a handle twice";
    EXPECT_GT(drops.size(), 0xF000u);
    EXPECT_EQ(CreateWindow("Full", "More", 0, 0, 0, 0, 0, NULL, NULL, NULL, nullptr), 0);
    DragFinish(*drops.begin());
    EXPECT_TRUE(machine.system.dropFiles(hwnd, {})) << "a released handle can be had again";
}

}  // namespace
