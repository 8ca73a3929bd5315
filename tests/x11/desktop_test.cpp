// The X11 desktop itself, in a child process with FLTK's display open on a private server: what
// its dialogs show, and how the end closes them. What the user does is played from FLTK timers,
// inside the dialogs' own loops.
#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/x.H>

#include "in_child.h"
#include "moxel_session.h"
#include "x11desktop.h"
#include "xserver.h"

namespace {

// Work for FLTK to do `seconds` from now, inside whatever loop it runs then.
class Timers {
public:
    void after(double seconds, std::function<void()> work) {
        work_.push_back({std::move(work), 0});
        Fl::add_timeout(seconds, Run, &work_.back());
    }
    // And again every `seconds` after that.
    void every(double seconds, std::function<void()> work) {
        work_.push_back({std::move(work), seconds});
        Fl::add_timeout(seconds, Run, &work_.back());
    }

private:
    struct Work {
        std::function<void()> run;
        double period;  // 0 for once
    };
    static void Run(void* data) {
        auto* work = static_cast<Work*>(data);
        if (work->period > 0) Fl::repeat_timeout(work->period, Run, data);
        work->run();
    }

    std::deque<Work> work_;  // in place while FLTK holds pointers to them
};

// FLTK's dialogs open now (its modal windows, but not a menu's), by title.
std::vector<Fl_Window*> OpenDialogs() {
    std::vector<Fl_Window*> dialogs;
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w->modal() && !w->menu_window()) dialogs.push_back(w);
    return dialogs;
}

std::string Titles(const std::vector<Fl_Window*>& windows) {
    std::string titles;
    for (Fl_Window* w : windows) titles += std::string(titles.empty() ? "" : ", ") + "\"" +
                                           (w->label() != nullptr ? w->label() : "") + "\"";
    return "[" + titles + "]";
}

// So that a dialog the end failed to close fails its test rather than holding it.
void CloseLeftOpen(std::string& report, const char* when) {
    std::vector<Fl_Window*> open = OpenDialogs();
    if (open.empty()) return;
    report += std::string("still open ") + when + ": " + Titles(open) + "\n";
    for (Fl_Window* w : open) w->hide();
}

void AskToEnd() { ::kill(::getpid(), SIGTERM); }

layer::OpenDialogRequest OpenCursorFile(const std::string& initialName) {
    layer::OpenDialogRequest request;
    request.title = "OpenCursorFile";
    request.initialName = initialName;
    request.filters = {{"Cursor Files (*.cur)", "*.cur"}};
    request.filterIndex = 1;
    return request;
}

class DesktopInChild : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.ok()) << server_.error(); }

    // `body` runs in a child whose FLTK display is the test's server; what it reports fails
    // the test.
    void inChild(const std::function<std::string()>& body) {
        const std::string display = server_.display();
        EXPECT_EQ(xtest::InChild([&] {
                      Display* connection = XOpenDisplay(display.c_str());
                      if (connection == nullptr) return "cannot open " + display;
                      fl_open_display(connection);
                      return body();
                  }),
                  "");
    }

    xtest::XServer server_;
};

// ---- The end ----

TEST_F(DesktopInChild, ADialogAskedForOnceTheEndHasBegunIsNotShownAndGivesWhatClosingGives) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        AskToEnd();
        Fl::wait(0.2);  // the signal is heard while nothing is open
        Timers timers;
        timers.every(1, [&] { CloseLeftOpen(report, "after the end"); });
        if (desktop.messageBox(0, "Not cursor file!", xtest::kTitle, MB_ICONINFORMATION) != IDOK)
            report += "the message box did not give IDOK\n";
        layer::OpenDialogAnswer answer =
            desktop.openDialog(OpenCursorFile(xtest::SamplePath("hand.cur")));
        if (answer.kind != layer::OpenDialogAnswer::Kind::Cancelled)
            report += "the Open dialog was not cancelled: " + answer.path + "\n";
        return report;
    });
}

TEST_F(DesktopInChild, TheEndClosesAnOpenMessageBoxAsDismissed) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        Timers timers;
        timers.after(0.3, [&] {
            if (Titles(OpenDialogs()) != "[\"WARNING\"]")
                report += "before the end, open: " + Titles(OpenDialogs()) + "\n";
            AskToEnd();
        });
        timers.after(5, [&] { CloseLeftOpen(report, "5 s after the end"); });
        if (desktop.messageBox(0, "Insufficient memory", "WARNING", MB_ICONSTOP) != IDOK)
            report += "the message box did not give IDOK\n";
        return report;
    });
}

// The chooser opens with a file chosen, and FLTK's own alert over it: the end closes both, and
// the chooser as cancelled, not with the file that was chosen when it closed.
TEST_F(DesktopInChild, TheEndCancelsTheChooserAndClosesAnAlertOverIt) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        Timers timers;
        timers.after(0.3, [&] {
            timers.after(0.3, [&] {
                if (Titles(OpenDialogs()).find("\"OpenCursorFile\"") == std::string::npos ||
                    OpenDialogs().size() != 2)
                    report += "before the end, open: " + Titles(OpenDialogs()) + "\n";
                AskToEnd();
            });
            fl_alert("%s", "An alert of the chooser's");
        });
        timers.after(5, [&] { CloseLeftOpen(report, "5 s after the end"); });
        layer::OpenDialogAnswer answer =
            desktop.openDialog(OpenCursorFile(xtest::SamplePath("hand.cur")));
        if (answer.kind != layer::OpenDialogAnswer::Kind::Cancelled)
            report += "the chooser gave " + answer.path + " rather than a cancel\n";
        return report;
    });
}

}  // namespace
