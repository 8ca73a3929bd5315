// The layer's trace: each service that does not do what it was asked says why, in one line, and
// only when the trace is on; the program's OutputDebugString reaches it too.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "named_cases.h"
#include "test_machine.h"
#include "trace.h"

namespace {

using fixtures::Failing;
using layer::Service;
using named_cases::PrintTo;

// The lines the trace writes while it lives, whatever MOXEL_TRACE says.
class TraceLines {
public:
    // The new sink is installed while before_ is initialised, and what SetTraceSink returns is
    // kept there for the destructor to give back. The lambda holds this object's address, so the
    // object must stay where it is for as long as its sink is installed.
    TraceLines()
        : before_(layer::SetTraceSink([this](std::string_view line) { lines_.emplace_back(line); })) {}
    // The sink is given back in the body, before the members are destroyed, so no line can be
    // written to a vector that is gone. Objects that nest must end in the reverse order of their
    // making, as scopes do.
    ~TraceLines() { layer::SetTraceSink(std::move(before_)); }
    // A copy would give the earlier sink back a second time, while the installed lambda went on
    // writing to the first object.
    TraceLines(const TraceLines&) = delete;
    TraceLines& operator=(const TraceLines&) = delete;
    // The reference lasts only as long as the object; a caller that needs the lines afterwards
    // copies them.
    const std::vector<std::string>& lines() const { return lines_; }

private:
    // Must stay declared above before_: members are initialised in this order, and the sink that
    // before_'s initialiser installs writes here.
    std::vector<std::string> lines_;
    layer::TraceSink before_;
};

// Answering -1 to WM_CREATE makes the creation fail, so CreateWindow returns 0. Other messages get
// 0 and never reach DefWindowProc.
LRESULT CALLBACK Refusing(HWND, UINT message, WPARAM, LPARAM) { return message == WM_CREATE ? -1 : 0; }

// Fields other than the procedure and the name stay zero. The structure holds the name's pointer,
// not its text, so the name must outlive it; the callers pass literals.
WNDCLASS Class(LPCSTR name, WNDPROC proc = DefWindowProc) {
    WNDCLASS wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = name;
    return wc;
}

// Returns 0 when the window cannot be made, which several cases count on. WS_SYSMENU gives it the
// system menu that SaysNothingOfWhatWorks asks for.
HWND Window(LPCSTR className) {
    return CreateWindow(className, "Traced", WS_SYSMENU, 0, 0, 0, 0, NULL, NULL, NULL, nullptr);
}

struct TraceCase {
    const char* name;
    layer::Machine machine;
    // Makes the machine ready (classes, windows), then calls the service that is to fail; true
    // when it failed as the platform fails it.
    std::function<bool()> fails;
    // Compared whole, so a change to the wording in the layer has to be made here too.
    const char* line;  // the one line traced by the failing call
};

class Traced : public testing::TestWithParam<TraceCase> {};

TEST_P(Traced, SaysWhyInOneLine) {
    // Started before the trace is on, so nothing it may write while starting is among the lines.
    fixtures::Machine machine(GetParam().machine);
    bool failed = false;
    std::vector<std::string> lines;
    {
        TraceLines trace;
        failed = GetParam().fails();
        // Copied inside the block, since the trace and its vector end with it; the checks below
        // then run with the earlier sink back.
        lines = trace.lines();
    }
    EXPECT_TRUE(failed);
    // Stops the test here when nothing was traced, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), GetParam().line);
}

// What comes before the call that fails is made with the trace on too: only that call's line
// counts, the last.
INSTANTIATE_TEST_SUITE_P(
    Services, Traced,
    testing::Values(
        TraceCase{"RegisterClassTwice", sim::SimMachine(), [] {
            WNDCLASS wc = Class("Twice");
            // The first call has to succeed for the second to be a duplicate; if it fails, the
            // case yields false and the test reports it.
            return RegisterClass(&wc) != 0 && RegisterClass(&wc) == 0;
        }, "trace:user:RegisterClass: the class \"Twice\" exists already"},
        TraceCase{"RegisterClassWithoutProcedure", sim::SimMachine(), [] {
            WNDCLASS wc = Class("NoProc", nullptr);
            return RegisterClass(&wc) == 0;
        }, "trace:user:RegisterClass: the class has no window procedure"},
        TraceCase{"RegisterClassFailing", Failing(Service::RegisterClass), [] {
            // The class is otherwise valid, which leaves the machine's setting as the only reason
            // to refuse it.
            WNDCLASS wc = Class("Failing");
            return RegisterClass(&wc) == 0;
        }, "trace:user:RegisterClass: the machine is made to fail it"},
        TraceCase{"CreateWindowOfNoClass", sim::SimMachine(), [] { return Window("Nowhere") == 0; },
                  "trace:user:CreateWindowEx: no class \"Nowhere\" is registered"},
        TraceCase{"CreateWindowFailing", Failing(Service::CreateWindow), [] {
            WNDCLASS wc = Class("Made");
            // Without the registration the window would fail for want of a class, and a different
            // line would be traced.
            return RegisterClass(&wc) != 0 && Window("Made") == 0;
        }, "trace:user:CreateWindowEx: the machine is made to fail it"},
        TraceCase{"CreateWindowRefusedByItsProcedure", sim::SimMachine(), [] {
            WNDCLASS wc = Class("Refusing", Refusing);
            return RegisterClass(&wc) != 0 && Window("Refusing") == 0;
        }, "trace:user:CreateWindowEx: the window procedure of class \"Refusing\" refused the "
           "window: WM_CREATE returned -1"},
        TraceCase{"ShowWindowOfNone", sim::SimMachine(), [] { return ShowWindow(0x7777, SW_SHOW) == FALSE; },
                  "trace:user:ShowWindow: no window 0x7777"},
        TraceCase{"SetWindowPosFailing", Failing(Service::SetWindowPos), [] {
            WNDCLASS wc = Class("Placed");
            // A window that could not be made becomes 0 and the case yields false, so an earlier
            // failure never passes for one of SetWindowPos.
            HWND hwnd = RegisterClass(&wc) != 0 ? Window("Placed") : 0;
            return hwnd != 0 &&
                   SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE) == FALSE;
        }, "trace:user:SetWindowPos: the machine is made to fail it"},
        TraceCase{"LoadCursorOtherThanTheArrow", sim::SimMachine(),
                  [] { return LoadCursor(NULL, MAKEINTRESOURCE(32513)) == 0; },
                  "trace:user:LoadCursor: no cursor #32513: only the system's arrow (IDC_ARROW) is here"},
        TraceCase{"LoadCursorFailing", Failing(Service::LoadCursor),
                  [] { return LoadCursor(NULL, IDC_ARROW) == 0; },
                  "trace:user:LoadCursor: the machine is made to fail it"},
        TraceCase{"LoadIconOfNone", sim::SimMachine(), [] { return LoadIcon(0x0101, "NOICON") == 0; },
                  "trace:user:LoadIcon: no icon \"NOICON\" among the program's resources"},
        TraceCase{"GetSystemMenuOfNone", sim::SimMachine(), [] { return GetSystemMenu(0x7777, FALSE) == 0; },
                  "trace:user:GetSystemMenu: no window 0x7777"},
        TraceCase{"CheckMenuItemOfNoMenu", sim::SimMachine(),
                  [] { return CheckMenuItem(0x7777, 0x0100, MF_CHECKED) == -1; },
                  "trace:user:CheckMenuItem: no menu 0x7777"},
        TraceCase{"LocalAllocFailing", Failing(Service::LocalAlloc),
                  [] { return LocalAlloc(LMEM_FIXED, 8) == 0; },
                  "trace:kernel:LocalAlloc: the machine is made to fail it"},
        TraceCase{"LocalAllocTooLarge", fixtures::WithHeap(256),
                  [] { return LocalAlloc(LMEM_FIXED, 1000) == 0; },
                  "trace:kernel:LocalAlloc: no room for 1000 bytes in the local heap"},
        TraceCase{"GlobalAllocFailing", Failing(Service::GlobalAlloc),
                  [] { return GlobalAlloc(GMEM_MOVEABLE, 8) == 0; },
                  "trace:kernel:GlobalAlloc: the machine is made to fail it"},
        TraceCase{"GlobalAllocTooLarge", sim::SimMachine(),
                  [] { return GlobalAlloc(GMEM_MOVEABLE, 0x7FFFFFFF) == 0; },
                  "trace:kernel:GlobalAlloc: no room for 2147483647 bytes in global memory"},
        TraceCase{"GlobalLockFailing", Failing(Service::GlobalLock),
                  [] { return GlobalLock(LoadCursor(NULL, IDC_ARROW)) == nullptr; },
                  "trace:kernel:GlobalLock: the machine is made to fail it"},
        TraceCase{"OpenForWriting", sim::SimMachine(), [] { return _lopen("any.cur", 1) == HFILE_ERROR; },
                  "trace:kernel:_lopen: files open for reading only here, not in mode 1"},
        TraceCase{"OpenOfNoFile", sim::SimMachine(),
                  [] { return _lopen("no such folder/none.cur", OF_READ) == HFILE_ERROR; },
                  "trace:kernel:_lopen: \"no such folder/none.cur\" is no regular file that can be read"},
        TraceCase{"DragQueryFileOfNoDrop", sim::SimMachine(),
                  [] { return DragQueryFile(0x7777, 0xFFFF, NULL, 0) == 0; },
                  "trace:shell:DragQueryFile: no drop 0x7777"},
        TraceCase{"GetStockObjectOfNone", sim::SimMachine(), [] { return GetStockObject(17) == 0; },
                  "trace:gdi:GetStockObject: no stock object 17"},
        TraceCase{"GetOpenFileNameOfTheWrongSize", sim::SimMachine(), [] {
            OPENFILENAME ofn{};
            // One byte short of the real size is enough to be refused; the call then returns FALSE
            // and the line carries error 1, CDERR_STRUCTSIZE.
            ofn.lStructSize = sizeof ofn - 1;
            return GetOpenFileName(&ofn) == FALSE;
        }, "trace:commdlg:GetOpenFileName: no OPENFILENAME of its size (CommDlgExtendedError 1)"}),
    named_cases::ByName());

TEST(Trace, TellsWhatTheProgramWritesForItsDebuggerALineEach) {
    // No machine is started here: the program's own lines reach the sink without one.
    TraceLines trace;
    // The closing CR and LF are not part of the traced line; the text without a line end below
    // comes through unchanged.
    OutputDebugString("the bitmap is compressed; a cursor's is not\r\n");
    OutputDebugString("no line end");
    EXPECT_EQ(trace.lines(),
              (std::vector<std::string>{
                  "trace:kernel:OutputDebugString: the bitmap is compressed; a cursor's is not",
                  "trace:kernel:OutputDebugString: no line end"}));
}

// What works leaves no line.
TEST(Trace, SaysNothingOfWhatWorks) {
    fixtures::Machine machine;
    // Declared after the machine, so it is destroyed first and the sink is back before the machine
    // ends.
    TraceLines trace;
    WNDCLASS wc = Class("Works");
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwnd = Window("Works");
    ASSERT_NE(hwnd, 0);
    EXPECT_NE(GetSystemMenu(hwnd, FALSE), 0);
    EXPECT_NE(LoadCursor(NULL, IDC_ARROW), 0);
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_NE(GlobalLock(block), nullptr);
    // The result is left unchecked: GlobalUnlock returns zero when the last lock is released,
    // which is no failure.
    GlobalUnlock(block);
    // GlobalFree returns 0 on success and the handle on failure, the reverse of the calls above.
    EXPECT_EQ(GlobalFree(block), 0);
    // Comparing with an empty vector, not just testing for emptiness, makes a failure print the
    // unexpected lines.
    EXPECT_EQ(trace.lines(), std::vector<std::string>{});
}

}  // namespace
