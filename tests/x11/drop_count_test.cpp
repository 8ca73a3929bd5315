// Every file of a drop on the X11 desktop reaches the program, which chooses among them: a program
// of the test's own, run by the layer on the X11 desktop, reads the drop through DragQueryFile as
// any Windows 3.10 program does, and finds each local file the list names, in order.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include "in_child.h"
#include "machine.h"
#include "platform.h"
#include "process.h"
#include "x11desktop.h"
#include "xdnd_source.h"
#include "xserver.h"

// ---- The test's program: one window that takes drops, shown as its icon ----

namespace {

UINT g_count = 0;                  // what DragQueryFile counted
std::vector<std::string> g_files;  // and the names it gave

LRESULT CALLBACK DropCountProc(HWND hWnd, UINT Message, WPARAM wParam, LPARAM lParam)
{
    char szName[256];
    UINT i;

    switch (Message) {
    case WM_DROPFILES:
        g_count = DragQueryFile((HDROP)wParam, 0xFFFF, NULL, 0);
        for (i = 0; i < g_count; i++) {
            DragQueryFile((HDROP)wParam, i, szName, sizeof szName);
            g_files.push_back(szName);
        }
        DragFinish((HDROP)wParam);
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProc(hWnd, Message, wParam, lParam);
}

}  // namespace

int PASCAL WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int)
{
    WNDCLASS wndClass = {};
    HWND hWnd;
    MSG msg;

    wndClass.lpfnWndProc = DropCountProc;
    wndClass.hInstance = hInstance;
    wndClass.lpszClassName = "DropCount";
    if (!RegisterClass(&wndClass))
        return 1;
    hWnd = CreateWindowEx(WS_EX_ACCEPTFILES, "DropCount", "DropCount",
                          WS_VISIBLE | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 0, NULL, NULL, hInstance,
                          NULL);
    if (hWnd == NULL)
        return 2;
    ShowWindow(hWnd, SW_SHOWMINNOACTIVE);
    while (GetMessage(&msg, NULL, 0, 0))
        DispatchMessage(&msg);
    return msg.wParam;
}

namespace {

using namespace std::chrono_literals;

// How long the icon and the drop may take on the slowest machine the tests meet.
constexpr auto kBound = 20s;

// Once the icon takes drops, the drop is made by a source of its own (xdnd-drop); looked for at
// every tenth of a second. When no drop has come by the bound, the program is asked to end.
struct DropWhenReady {
    std::string display;
    std::vector<std::string> items;
    std::chrono::steady_clock::time_point deadline;
    std::unique_ptr<xtest::Process> source;
    std::string report;

    static void Look(void* data) {
        auto* self = static_cast<DropWhenReady*>(data);
        if (std::chrono::steady_clock::now() >= self->deadline) {
            self->report += self->source ? "the drop did not reach the program\n"
                                         : "the icon did not come to take drops\n";
            ::kill(::getpid(), SIGTERM);
            return;
        }
        Fl::repeat_timeout(0.1, Look, data);
        if (self->source) return;
        Fl_Window* icon = Fl::first_window();
        const Atom aware = XInternAtom(fl_display, "XdndAware", False);
        if (icon == nullptr || !icon->shown() || xtest::AwareVersion(fl_display, fl_xid(icon), aware) <= 0)
            return;
        std::vector<std::string> argv{XDND_DROP, self->display, std::to_string(fl_xid(icon))};
        argv.insert(argv.end(), self->items.begin(), self->items.end());
        self->source = std::make_unique<xtest::Process>(argv);
        if (!self->source->started()) self->report += self->source->error() + "\n";
    }
};

class DropOnX11 : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.error(); }
    xtest::XServer server_;
};

TEST_F(DropOnX11, DragQueryFileCountsEveryLocalFileOfTheDropAndGivesEachInOrder) {
    EXPECT_EQ(xtest::InChild([&] {
                  Display* connection = XOpenDisplay(server_.display().c_str());
                  if (connection == nullptr) return "cannot open " + server_.display();
                  fl_open_display(connection);
                  x11::X11Desktop desktop(server_.display(), nullptr);
                  layer::Machine machine;
                  machine.arrowShape = desktop.initialArrow();
                  std::string error;
                  auto platform = layer::Platform::Start(std::move(machine), desktop, error);
                  if (!platform) return "the machine: " + error;

                  // Three local files, among them one with an escape, and a URI of another
                  // scheme, which names no file here.
                  DropWhenReady drop{server_.display(),
                                     {"/one.cur", "http://example.org/x.cur", "/two three.cur",
                                      "/four.txt"},
                                     std::chrono::steady_clock::now() + kBound,
                                     nullptr,
                                     {}};
                  Fl::add_timeout(0.1, DropWhenReady::Look, &drop);
                  const int code = platform->runInstance();
                  Fl::remove_timeout(DropWhenReady::Look, &drop);
                  XFlush(fl_display);  // the Finished the drop was answered with
                  std::string report = drop.report;
                  if (code != 0) report += "the program ended with " + std::to_string(code) + "\n";
                  if (drop.source && drop.source->wait(kBound) != 0)
                      report += "the source said: " + drop.source->output() + "\n";
                  if (g_count != 3) report += "DragQueryFile counted " + std::to_string(g_count) + "\n";
                  const std::vector<std::string> wanted{"/one.cur", "/two three.cur", "/four.txt"};
                  if (g_files != wanted) {
                      report += "the names given:";
                      for (const std::string& file : g_files) report += " \"" + file + "\"";
                      report += "\n";
                  }
                  return report;
              }),
              "");
}

}  // namespace
