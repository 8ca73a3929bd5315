// The X11 desktop itself, in a child process with FLTK's display open on a private server: what
// its dialogs show, how the end closes them, and what a failed change of the arrow leaves. What
// the user does is played from FLTK timers, inside the dialogs' own loops.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <ctime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include "arrow_replace.h"
#include "named_cases.h"
#include "cursorart.h"
#include "dialogs.h"
#include "guardian.h"
#include "in_child.h"
#include "moxel_session.h"
#include "x11desktop.h"
#include "xproperty.h"
#include "xserver.h"

namespace {

using named_cases::PrintTo;

// FLTK's dialogs open now: its modal windows, but not a menu's.
std::vector<Fl_Window*> OpenDialogs() {
    std::vector<Fl_Window*> dialogs;
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w->modal() && !w->menu_window()) dialogs.push_back(w);
    return dialogs;
}

// How long a dialog may take to come, on the slowest machine the tests meet; the test fails
// when it has not.
constexpr double kComingBound = 20;

// Work for FLTK to do inside whatever loop it runs then: `seconds` from now, or every `seconds`,
// or once a condition holds (looked at every tenth of a second).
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
    // Once `condition` holds; when it has not within kComingBound, "`what` did not come" goes
    // to the report instead, and what is open is closed so that the test goes on to its end.
    void when(std::function<bool()> condition, std::string what, std::string& report,
              std::function<void()> work) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(kComingBound * 1000));
        auto done = std::make_shared<bool>(false);
        every(kLookEvery, [=, &report, condition = std::move(condition), work = std::move(work)] {
            if (*done) return;
            if (condition()) {
                *done = true;
                work();
            } else if (std::chrono::steady_clock::now() >= deadline) {
                *done = true;
                report += what + " did not come within " + std::to_string(int(kComingBound)) +
                          " s\n";
                for (Fl_Window* w : OpenDialogs()) w->hide();
            }
        });
    }

private:
    static constexpr double kLookEvery = 0.1;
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

// What a dialog closed by the test that stays open leaves in the report, `kComingBound` on.
void CloseSoon(Timers& timers, std::string& report, std::string when) {
    timers.after(kComingBound, [&report, when = std::move(when)] {
        CloseLeftOpen(report, (std::to_string(int(kComingBound)) + " s " + when).c_str());
    });
}

bool DialogOpen() { return !OpenDialogs().empty(); }

// The open dialog titled so; null when none is.
Fl_Window* DialogTitled(const std::string& title) {
    for (Fl_Window* w : OpenDialogs())
        if (w->label() != nullptr && w->label() == title) return w;
    return nullptr;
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
        EXPECT_EQ(xtest::InChild([&] {
                      const std::string error = openDisplay();
                      return error.empty() ? body() : error;
                  }),
                  "");
    }

    // The same, with a guardian of the test's server started first, as moxel starts it (or of
    // the display named `guardianDisplay`, when one is).
    void inChildGuarded(const std::function<std::string(std::unique_ptr<x11::Guardian>)>& body,
                        const std::string& guardianDisplay = {}) {
        EXPECT_EQ(xtest::InChild([&] {
                      std::unique_ptr<x11::Guardian> guardian = x11::Guardian::Start(
                          guardianDisplay.empty() ? server_.display() : guardianDisplay);
                      if (!guardian) return std::string("no guardian");
                      const std::string error = openDisplay();
                      return error.empty() ? body(std::move(guardian)) : error;
                  }),
                  "");
    }

    xtest::XServer server_;

private:
    std::string openDisplay() {
        Display* connection = XOpenDisplay(server_.display().c_str());
        if (connection == nullptr) return "cannot open " + server_.display();
        fl_open_display(connection);
        return "";
    }
};

// ---- The message box ----

// What a message box shows, read from its widgets.
struct SeenBox {
    std::string title;                // the window's, as the window manager reads it
    std::string text;                 // the label of the one text it shows
    int textWidth = 0;                // the text's place in the box
    std::vector<Fl_Button*> buttons;  // those shown
    bool icon = false;                // the icon box is shown, with
    std::string sign;                 // its label
    Fl_Color disc = 0;                // and its colour
};

// The one dialog open, as a message box; what is wrong with it goes to `report`.
std::optional<SeenBox> SeeBox(std::string& report) {
    std::vector<Fl_Window*> open = OpenDialogs();
    if (open.size() != 1) {
        report += "open: " + Titles(open) + "\n";
        return std::nullopt;
    }
    Fl_Window& box = *open.front();
    SeenBox seen;
    std::optional<x11::Property> name = x11::ReadProperty(fl_display, fl_xid(&box), XA_WM_NAME);
    if (name) seen.title = name->text();
    int texts = 0;
    for (int i = 0; i < box.children(); ++i) {
        Fl_Widget* w = box.child(i);
        if (!w->visible()) continue;
        if (auto* button = dynamic_cast<Fl_Button*>(w)) {
            seen.buttons.push_back(button);
        } else if (w == fl_message_icon()) {
            seen.icon = true;
            seen.sign = w->label() != nullptr ? w->label() : "";
            seen.disc = w->color();
        } else if (w->label() != nullptr) {
            ++texts;
            seen.text = w->label();
            seen.textWidth = w->w();
            fl_font(w->labelfont(), w->labelsize());
        }
    }
    if (texts != 1) report += "texts shown: " + std::to_string(texts) + "\n";
    return seen;
}

// How wide and how high `text` is, drawn character for character in the current font.
std::pair<int, int> PlainExtent(const std::string& text) {
    int width = 0, lines = 0;
    for (std::size_t start = 0; start <= text.size(); ++lines) {
        std::size_t end = std::min(text.find('\n', start), text.size());
        width = std::max(width, static_cast<int>(fl_width(text.substr(start, end - start).c_str())));
        start = end + 1;
    }
    return {width, lines * fl_height()};
}

struct BoxCase {
    const char* name;
    UINT style;
    const char* sign;  // the icon's, or none
    Fl_Color disc;
};


class MessageBoxInChild : public DesktopInChild, public testing::WithParamInterface<BoxCase> {};

// FLTK reads '@' and '&' in labels; '%' is printf's. None of them is markup here.
constexpr const char* kMarkedText = "A & B @ C 100% @@ &&x\nsecond line @-> end @";
constexpr const char* kMarkedCaption = "Caption & @ 100%";

TEST_P(MessageBoxInChild, ShowsTheTextExactlyUnderItsCaptionWithTheStylesIconAndOneOKButton) {
    inChild([&] {
        std::string report;
        Timers timers;
        timers.when(DialogOpen, "the box", report, [&] {
            std::optional<SeenBox> seen = SeeBox(report);
            if (!seen) return;
            if (seen->title != kMarkedCaption) report += "title \"" + seen->title + "\"\n";
            // As drawn, markup read would change the text's extent.
            int width = 0, height = 0;
            fl_measure(seen->text.c_str(), width, height);
            if (std::pair(width, height) != PlainExtent(kMarkedText))
                report += "the text is drawn as " + std::to_string(width) + " x " +
                          std::to_string(height) + ", not as \"" + kMarkedText + "\"\n";
            if (seen->textWidth < width) report += "the text is wrapped\n";
            const char* sign = GetParam().sign;
            if (sign == nullptr && seen->icon) report += "an icon is shown\n";
            if (sign != nullptr &&
                (!seen->icon || seen->sign != sign || seen->disc != GetParam().disc))
                report += std::string("the icon is not ") + sign + "\n";
            if (seen->buttons.size() != 1 || std::string(seen->buttons.front()->label()) != "OK") {
                report += "buttons other than one OK\n";
                CloseLeftOpen(report, "with the wrong buttons");
                return;
            }
            seen->buttons.front()->do_callback();
            CloseSoon(timers, report, "after OK");
        });
        if (x11::ShowMessageBox(kMarkedText, kMarkedCaption, GetParam().style) != IDOK)
            report += "OK did not give IDOK\n";
        // FLTK's own dialogs, the file chooser's alerts, keep their own look.
        if (fl_message_icon()->label() != nullptr || !fl_message_icon()->visible() ||
            std::string(fl_close) == "OK")
            report += "FLTK's icon box or its button's label was not given back\n";
        return report;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Styles, MessageBoxInChild,
    testing::Values(BoxCase{"stop", MB_ICONSTOP, "X", FL_RED},
                    BoxCase{"exclamation", MB_ICONEXCLAMATION, "!", FL_YELLOW},
                    BoxCase{"information", MB_ICONINFORMATION, "i", FL_BLUE},
                    BoxCase{"question", MB_ICONQUESTION, "?", fl_rgb_color(0x00, 0x80, 0x00)},
                    BoxCase{"noIcon", MB_OK, nullptr, 0}),
    named_cases::ByName());

// ---- How a dialog comes onto the screen ----

// What the window of the one dialog open tells a window manager, and where its widgets are.
struct SeenWindow {
    int width = 0;
    int minWidth = 0, maxWidth = 0;    // its size hints
    Window owner = None;               // WM_TRANSIENT_FOR
    std::vector<unsigned long> motif;  // _MOTIF_WM_HINTS
    std::vector<unsigned long> type;   // _NET_WM_WINDOW_TYPE
    int okRight = 0;                   // where its OK button ends, from the left
    int textX = 0;
};

SeenWindow SeeWindow(Fl_Window& dialog) {
    SeenWindow seen;
    const Window xid = fl_xid(&dialog);
    XWindowAttributes attributes{};
    XGetWindowAttributes(fl_display, xid, &attributes);
    seen.width = attributes.width;
    XSizeHints hints{};
    long supplied = 0;
    if (XGetWMNormalHints(fl_display, xid, &hints, &supplied)) {
        seen.minWidth = (hints.flags & PMinSize) ? hints.min_width : 0;
        seen.maxWidth = (hints.flags & PMaxSize) ? hints.max_width : 0;
    }
    XGetTransientForHint(fl_display, xid, &seen.owner);
    const Atom motif = XInternAtom(fl_display, "_MOTIF_WM_HINTS", False);
    if (auto p = x11::ReadProperty(fl_display, xid, motif, motif)) seen.motif = p->items;
    const Atom type = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE", False);
    if (auto p = x11::ReadProperty(fl_display, xid, type, XA_ATOM)) seen.type = p->items;
    for (int i = 0; i < dialog.children(); ++i) {
        Fl_Widget* w = dialog.child(i);
        if (!w->visible()) continue;
        if (auto* button = dynamic_cast<Fl_Button*>(w); button && button->label() &&
                                                        std::string(button->label()) == "OK")
            seen.okRight = w->x() + w->w();
        else if (w->label() != nullptr && w != fl_message_icon() && dynamic_cast<Fl_Button*>(w) == nullptr)
            seen.textX = w->x();
    }
    return seen;
}

// Whether Motif hints offer a function (field 1) or a button (field 2): with the field's flag
// unset everything is, with its "all" bit set everything but what it lists, else what it lists.
constexpr int kFunctionsField = 1, kButtonsField = 2;
constexpr unsigned long kMinimize = 1 << 3, kMaximize = 1 << 4, kMinimizeButton = 1 << 5,
                        kMaximizeButton = 1 << 6;
bool MotifOffers(const std::vector<unsigned long>& motif, int field, unsigned long bit) {
    if (motif.size() != 5 || !(motif[0] & (field == kFunctionsField ? 1 : 2))) return true;
    const bool all = motif[static_cast<std::size_t>(field)] & 1;
    const bool listed = motif[static_cast<std::size_t>(field)] & bit;
    return all != listed;
}

std::string MotifAsksForMore(const std::vector<unsigned long>& motif) {
    std::string report;
    if (MotifOffers(motif, kFunctionsField, kMinimize) || MotifOffers(motif, kFunctionsField, kMaximize))
        report += "minimize or maximize is offered\n";
    if (MotifOffers(motif, kButtonsField, kMinimizeButton) ||
        MotifOffers(motif, kButtonsField, kMaximizeButton))
        report += "a minimize or maximize button is asked for\n";
    return report;
}

// Wider than its text needs: what a window manager's title bar holds besides a title (its icon
// and three buttons of at least 20 pixels each, as Openbox draws them) and the title in FLTK's own
// bold font.
int RoomForTitle(const char* title) {
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);
    return static_cast<int>(fl_width(title)) + 4 * 20;
}

constexpr const char* kLongCaption =
    "A caption far longer than the text of its box, which it must not be cut to fit";

// Each box that shows, seen as its window and where its icon is (-1 for none), then closed with
// its first button, as the user would.
class BoxesSeen {
public:
    explicit BoxesSeen(std::string& report) : report_(report) {}
    // Once the next box shows, from inside its loop.
    void seeAndCloseTheNext(Timers& timers, std::string what) {
        timers.when(DialogOpen, std::move(what), report_, [this] { seeAndClose(); });
    }
    const std::vector<SeenWindow>& windows() const { return windows_; }
    const std::vector<int>& iconsX() const { return iconsX_; }

private:
    void seeAndClose() {
        std::vector<Fl_Window*> open = OpenDialogs();
        if (open.size() != 1) return CloseLeftOpen(report_, "as the box was looked at");
        windows_.push_back(SeeWindow(*open.front()));
        iconsX_.push_back(fl_message_icon()->visible() ? fl_message_icon()->x() : -1);
        std::optional<SeenBox> box = SeeBox(report_);
        if (box && !box->buttons.empty()) box->buttons.front()->do_callback();
    }
    std::string& report_;
    std::vector<SeenWindow> windows_;
    std::vector<int> iconsX_;
};

TEST_F(DesktopInChild, ABoxWidensForItsWholeTitleStandsAloneAndCannotBeMinimizedOrMaximized) {
    inChild([&] {
        std::string report;
        Timers timers;
        BoxesSeen boxes(report);
        boxes.seeAndCloseTheNext(timers, "the box with the long title");
        x11::X11Desktop desktop(server_.display(), nullptr);
        desktop.messageBox(0, "Not cursor file!", kLongCaption, MB_ICONINFORMATION);
        boxes.seeAndCloseTheNext(timers, "the box with the program's title");
        desktop.messageBox(0, "Not cursor file!", xtest::kTitle, MB_ICONINFORMATION);
        if (boxes.windows().size() != 2) return report + "not both boxes were seen\n";
        const SeenWindow& wide = boxes.windows()[0];
        const SeenWindow& plain = boxes.windows()[1];
        if (wide.width < RoomForTitle(kLongCaption))
            report += "the long title's box is " + std::to_string(wide.width) + " wide, not " +
                      std::to_string(RoomForTitle(kLongCaption)) + "\n";
        if (wide.minWidth != wide.width || wide.maxWidth != wide.width)
            report += "the widened box can be resized\n";
        if (plain.width >= wide.width) report += "the next box kept the width\n";
        for (const SeenWindow* box : {&wide, &plain}) {
            if (box->width - box->okRight != plain.width - plain.okRight || box->okRight == 0)
                report += "OK is " + std::to_string(box->width - box->okRight) +
                          " from the right edge\n";
            if (box->textX != plain.textX) report += "the text moved\n";
            if (box->owner != None) report += "a box opened alone belongs to a window\n";
            report += MotifAsksForMore(box->motif);
            const Atom dialog = XInternAtom(fl_display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
            if (box->type != std::vector<unsigned long>{dialog}) report += "not a dialog\n";
        }
        return report;
    });
}

// The platform's box without an icon begins with its text; its size is fixed, and so its size
// hints say, with an icon or without.
TEST_F(DesktopInChild, ABoxWithoutAnIconBeginsWithItsTextAndEveryBoxSaysItsSizeIsFixed) {
    inChild([&] {
        std::string report;
        Timers timers;
        BoxesSeen boxes(report);
        x11::X11Desktop desktop(server_.display(), nullptr);
        for (UINT style : {UINT{MB_ICONINFORMATION}, UINT{MB_OK}}) {
            boxes.seeAndCloseTheNext(timers, style == MB_OK ? "the box without an icon"
                                                            : "the box with an icon");
            desktop.messageBox(0, "MoxelbrandelV1.10 - MOXEL version 1.10\nWritten by us.",
                               xtest::kTitle, style);
        }
        if (boxes.windows().size() != 2) return report + "not both boxes were seen\n";
        const int iconX = boxes.iconsX()[0];
        if (iconX < 0) return report + "the box with an icon showed none\n";
        if (boxes.iconsX()[1] >= 0) report += "the box without an icon showed one\n";
        const SeenWindow& withIcon = boxes.windows()[0];
        const SeenWindow& without = boxes.windows()[1];
        if (without.textX != iconX)
            report += "the text begins at " + std::to_string(without.textX) + ", not at " +
                      std::to_string(iconX) + " where the icon would\n";
        if (without.width != withIcon.width - (withIcon.textX - iconX))
            report += "the box without an icon is " + std::to_string(without.width) +
                      " wide, the one with it " + std::to_string(withIcon.width) + "\n";
        for (const SeenWindow* box : {&withIcon, &without}) {
            if (box->minWidth != box->width || box->maxWidth != box->width)
                report += "a box of " + std::to_string(box->width) + " says it can be resized\n";
            if (box->width - box->okRight != withIcon.width - withIcon.okRight)
                report += "OK moved from the right edge\n";
        }
        return report;
    });
}

// The chooser opened on a cursor file previews it as the arrow it would become, not as a '?'.
TEST_F(DesktopInChild, TheChoosersPreviewShowsTheCursorFileChosenAsItsArrow) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        Timers timers;
        // The widgets of the chooser that show an image of the preview's size.
        auto previews = [] {
            std::vector<Fl_Widget*> found;
            std::function<void(Fl_Group&)> look = [&](Fl_Group& group) {
                for (int i = 0; i < group.children(); ++i) {
                    Fl_Widget* w = group.child(i);
                    if (w->image() != nullptr && w->image()->w() == 96) found.push_back(w);
                    if (Fl_Group* inner = w->as_group()) look(*inner);
                }
            };
            if (Fl_Window* chooser = DialogTitled("OpenCursorFile")) look(*chooser);
            return found;
        };
        timers.when([&] { return !previews().empty(); }, "the chooser's preview", report, [&] {
            if (OpenDialogs().size() != 1) return CloseLeftOpen(report, "besides the chooser");
            if (previews().size() != 1) report += std::to_string(previews().size()) + " previews\n";
            DialogTitled("OpenCursorFile")->do_callback();  // cancelled
            CloseSoon(timers, report, "after its cancel");
        });
        desktop.openDialog(OpenCursorFile(xtest::SamplePath("hand.cur")));
        return report;
    });
}

// The chooser opened on the hand, and FLTK's own alert over it: `chooserShown` is called once the
// chooser shows, `bothShown` once the alert does too (inside the alert's loop, inside the
// chooser's). The chooser's answer.
layer::OpenDialogAnswer ChooserWithAnAlert(x11::X11Desktop& desktop, Timers& timers,
                                           std::string& report,
                                           const std::function<void(Fl_Window& chooser)>& chooserShown,
                                           const std::function<void(Fl_Window& chooser, Fl_Window& alert)>& bothShown) {
    auto chooserOpen = [] { return DialogTitled("OpenCursorFile") != nullptr; };
    timers.when(chooserOpen, "the chooser", report, [&] {
        Fl_Window* chooser = DialogTitled("OpenCursorFile");
        chooserShown(*chooser);
        auto alertOf = [chooser] {
            Fl_Window* alert = nullptr;
            for (Fl_Window* w : OpenDialogs())
                if (w != chooser) alert = w;
            return alert;
        };
        timers.when([=] { return alertOf() != nullptr; }, "the alert over the chooser", report,
                    [&, chooser, alertOf] { bothShown(*chooser, *alertOf()); });
        fl_alert("%s", "An alert of the chooser's");
    });
    return desktop.openDialog(OpenCursorFile(xtest::SamplePath("hand.cur")));
}

// FLTK's alert over the chooser: it belongs to the chooser, and the chooser to no one.
TEST_F(DesktopInChild, AnAlertOverTheChooserBelongsToItAndTheChooserToNoOne) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        Timers timers;
        ChooserWithAnAlert(
            desktop, timers, report,
            [&](Fl_Window& chooser) {
                const SeenWindow own = SeeWindow(chooser);
                if (own.owner != None) report += "the chooser belongs to a window\n";
                if (MotifOffers(own.motif, kFunctionsField, kMinimize))
                    report += "the chooser can be minimized\n";
                if (!MotifOffers(own.motif, kFunctionsField, kMaximize))
                    report += "the chooser cannot be maximized\n";
            },
            [&](Fl_Window& chooser, Fl_Window& alert) {
                if (SeeWindow(alert).owner != fl_xid(&chooser))
                    report += "the alert does not belong to the chooser\n";
                for (Fl_Window* w : OpenDialogs()) w->hide();  // seen: closed as done
                timers.after(0.05, [] {});  // so that the chooser's loop looks again
            });
        return report;
    });
}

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
        timers.when(DialogOpen, "the box", report, [&] {
            if (Titles(OpenDialogs()) != "[\"WARNING\"]")
                report += "before the end, open: " + Titles(OpenDialogs()) + "\n";
            AskToEnd();
            CloseSoon(timers, report, "after the end");
        });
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
        const layer::OpenDialogAnswer answer = ChooserWithAnAlert(
            desktop, timers, report, [](Fl_Window&) {},
            [&](Fl_Window&, Fl_Window&) {
                if (OpenDialogs().size() != 2 || DialogTitled("OpenCursorFile") == nullptr)
                    report += "before the end, open: " + Titles(OpenDialogs()) + "\n";
                AskToEnd();
                CloseSoon(timers, report, "after the end");
            });
        if (answer.kind != layer::OpenDialogAnswer::Kind::Cancelled)
            report += "the chooser gave " + answer.path + " rather than a cancel\n";
        return report;
    });
}

// Closed as soon as its window shows, while the chooser still loads what it shows (its list, its
// preview, running FLTK's loop meanwhile), by the user or by the end: it stays closed, and gives
// a cancel.
struct EarlyClose {
    const char* name;
    void (*close)(Fl_Window& chooser);
};

class ChooserClosedAtOnce : public DesktopInChild, public testing::WithParamInterface<EarlyClose> {};

// The chooser's window is looked for at every turn of FLTK's loop from before it opens, so that
// the first turn after it shows, the chooser's own, closes it.
void AtEveryTurn(void* work) {
    (*static_cast<std::function<void()>*>(work))();
    Fl::add_timeout(0.001, AtEveryTurn, work);
}

TEST_P(ChooserClosedAtOnce, StaysClosedAndGivesACancel) {
    inChild([&] {
        std::string report;
        x11::X11Desktop desktop(server_.display(), nullptr);
        Timers timers;
        bool closed = false;
        std::function<void()> look = [&] {
            Fl_Window* chooser = DialogTitled("OpenCursorFile");
            if (closed || chooser == nullptr) return;
            closed = true;
            GetParam().close(*chooser);
            CloseSoon(timers, report, "after it was closed");
        };
        Fl::add_timeout(0.001, AtEveryTurn, &look);
        const layer::OpenDialogAnswer answer =
            desktop.openDialog(OpenCursorFile(xtest::SamplePath("hand.cur")));
        Fl::remove_timeout(AtEveryTurn, &look);
        if (!closed) report += "the chooser was never seen open\n";
        if (answer.kind != layer::OpenDialogAnswer::Kind::Cancelled)
            report += "the chooser gave " + answer.path + " rather than a cancel\n";
        return report;
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserClosedAtOnce,
    testing::Values(EarlyClose{"byTheUser", [](Fl_Window& chooser) { chooser.do_callback(); }},
                    EarlyClose{"byTheEnd", [](Fl_Window&) { AskToEnd(); }}),
    named_cases::ByName());

// ---- The arrow ----

// A cursor of ours: a ring.
std::vector<BYTE> RingShape() {
    cursorart::Art art;
    art.rows.assign(32, std::string(32, '.'));
    for (int i = 2; i < 14; ++i)
        art.rows[2][i] = art.rows[13][i] = art.rows[i][2] = art.rows[i][13] = '#';
    art.hotX = art.hotY = 7;
    return cursorart::ToShape(art);
}

// The ring in four planes, which no X cursor shows.
std::vector<BYTE> RefusedShape() {
    constexpr std::size_t kPlanesAt = 10;  // in the shape's header
    std::vector<BYTE> shape = RingShape();
    shape[kPlanesAt] = 4;
    return shape;
}

// No server answers there: far above the displays private servers pick.
std::string Nowhere() {
    for (int n = 4000; n < 4100; ++n)
        if (!xtest::OpenDisplay(":" + std::to_string(n))) return ":" + std::to_string(n);
    return {};
}

constexpr const char* kNotInPlace = "MOXEL could not put the new arrow in place on this X display.";

// FLTK's loop run until `condition` holds, within kComingBound; whether it did.
bool RunUntil(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(static_cast<int>(kComingBound * 1000));
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        Fl::wait(0.05);
    }
    return true;
}

// Every message box that opens is read and dismissed with OK, as a user would.
class BoxReader {
public:
    BoxReader(Timers& timers, std::string& report) : report_(report) {
        timers.every(0.1, [this] {
            if (OpenDialogs().empty()) return;
            std::optional<SeenBox> box = SeeBox(report_);
            if (!box || box->buttons.empty()) return CloseLeftOpen(report_, "without a button");
            seen_.push_back(*box);
            box->buttons.front()->do_callback();
        });
    }
    // Once, and as the warning it must be.
    void expectOneWarning() {
        if (seen_.size() != 1) {
            report_ += std::to_string(seen_.size()) + " message boxes, not one\n";
            return;
        }
        const SeenBox& box = seen_.front();
        if (box.title != "WARNING" || box.text != kNotInPlace || !box.icon || box.sign != "X")
            report_ += "the warning was \"" + box.title + "\": \"" + box.text + "\"\n";
    }
    std::size_t count() const { return seen_.size(); }

private:
    std::string& report_;
    std::vector<SeenBox> seen_;
};

// Until the guardian has ended, having done what it was last told. Its owner reaps it when it
// has ended already as its owner goes.
std::string GuardianEnded(pid_t guardian) {
    int status = 0;
    pid_t got = 0;
    while ((got = ::waitpid(guardian, &status, 0)) < 0 && errno == EINTR) {
    }
    if (got < 0 && errno == ECHILD) return "";
    if (got != guardian) return "the guardian was not waited for\n";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the guardian failed\n";
    return "";
}

// The arrow's connections fail while FLTK's works, as on a server that takes no more clients.
TEST_F(DesktopInChild, AnArrowNotPutInPlaceIsToldOnceAndTheGuardianKnowsTheOriginalIsThere) {
    const std::string nowhere = Nowhere();
    ASSERT_FALSE(nowhere.empty());
    inChildGuarded([&](std::unique_ptr<x11::Guardian> guardian) {
        std::string report;
        const pid_t guardianPid = guardian->pid();
        {
            x11::X11Desktop desktop(nowhere, std::move(guardian));
            Timers timers;
            BoxReader boxes(timers, report);
            desktop.arrowRedrawn(RingShape());
            boxes.expectOneWarning();
        }  // as moxel ends
        report += GuardianEnded(guardianPid);
        xtest::DisplayPtr dpy = xtest::OpenDisplay(server_.display());
        if (!dpy || x11::RetainedGeneration(dpy.get()) != None)
            report += "the guardian put back an arrow that was never changed\n";
        return report;
    });
}

// Waits, running FLTK's loop, until the ring the desktop was given is in place: its generation's
// mark on the root, the server's word on it read, no warning told. The mark; None, with what did
// not come in the report, when it is not.
Window RingInPlace(x11::X11Desktop& desktop, Display* dpy, const BoxReader& boxes,
                   std::string& report) {
    Window ours = None;
    RunUntil([&] { return (ours = x11::RetainedGeneration(dpy)) != None; });
    if (ours == None) {
        report += "the ring was never put in place\n";
        return None;
    }
    if (!RunUntil([&] { return !desktop.arrowChangePending(); })) {
        report += "the server's word on the ring was not read\n";
        return None;
    }
    if (boxes.count() != 0) report += "the ring was told not in place\n";
    return ours;
}

// The ring put in place, then what a case does while the desktop runs; the desktop ends (as moxel
// ends) and its guardian acts on what it was last told.
struct AfterTheRing {
    const char* name;
    // The guardian is told another server's name than the desktop's, as when the desktop's has
    // ended and another took its number.
    bool guardianElsewhere;
    // While the desktop runs, the ring (`ours`) in place.
    void (*then)(x11::X11Desktop& desktop, Display* dpy, Window ours, BoxReader& boxes);
    // Once the guardian has ended; `elsewhere` is the other server, when the guardian was told it.
    void (*after)(Display* dpy, Display* elsewhere, Window ours, std::string& report);
};

// What a guardian told to restore leaves: the theme's arrow in a generation of its own.
void RingReplaced(Display* dpy, Display*, Window ours, std::string& report) {
    const Window last = x11::RetainedGeneration(dpy);
    if (last == None || last == ours) report += "the guardian left the ring in place\n";
}

class ChangedArrow : public DesktopInChild, public testing::WithParamInterface<AfterTheRing> {};

TEST_P(ChangedArrow, TheGuardianActsOnWhatItWasLastTold) {
    std::unique_ptr<xtest::XServer> other;
    if (GetParam().guardianElsewhere) {
        other = std::make_unique<xtest::XServer>();
        ASSERT_TRUE(other->ok()) << other->error();
    }
    inChildGuarded(
        [&](std::unique_ptr<x11::Guardian> guardian) {
            std::string report;
            xtest::IoErrorsReturn ioErrors;  // as moxel's handler does for the arrow's connection
            const pid_t guardianPid = guardian->pid();
            xtest::DisplayPtr dpy = xtest::OpenDisplay(server_.display());
            if (!dpy) return std::string("cannot open the display");
            Window ours = None;
            {
                x11::X11Desktop desktop(server_.display(), std::move(guardian));
                Timers timers;
                BoxReader boxes(timers, report);
                desktop.arrowRedrawn(RingShape());
                ours = RingInPlace(desktop, dpy.get(), boxes, report);
                if (ours == None) return report;
                GetParam().then(desktop, dpy.get(), ours, boxes);
            }
            report += GuardianEnded(guardianPid);
            xtest::DisplayPtr elsewhere;
            if (other && !(elsewhere = xtest::OpenDisplay(other->display())))
                return report + "cannot open the other display";
            GetParam().after(dpy.get(), elsewhere.get(), ours, report);
            return report;
        },
        other ? other->display() : std::string());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangedArrow,
    testing::Values(
        // The next change is sent, and its connection cut (as xkill cuts one) before the server
        // has done it: it is told once, when the server's word would have come, and the guardian
        // puts the original back.
        AfterTheRing{"cutOffBeforeTheServerDidTheNext", false,
                     [](x11::X11Desktop& desktop, Display* dpy, Window ours, BoxReader& boxes) {
                         // The server does nothing of the next change until the connection is cut.
                         XGrabServer(dpy);
                         XSync(dpy, False);
                         std::vector<BYTE> next = RingShape();
                         next.back() ^= 0x01;
                         desktop.arrowRedrawn(next);
                         XKillClient(dpy, ours);
                         XUngrabServer(dpy);
                         XSync(dpy, False);
                         RunUntil([&] { return boxes.count() != 0; });
                         boxes.expectOneWarning();
                     },
                     RingReplaced},
        // The next change fails (a shape no X cursor shows): told once, and the guardian restores.
        AfterTheRing{"theNextFails", false,
                     [](x11::X11Desktop& desktop, Display*, Window, BoxReader& boxes) {
                         desktop.arrowRedrawn(RefusedShape());
                         boxes.expectOneWarning();
                     },
                     RingReplaced},
        // The desktop tells its guardian which server its arrow is on: a guardian that finds
        // another server at its display's name changes nothing there, nor on the desktop's.
        AfterTheRing{"guardianToldAnotherServersName", true,
                     [](x11::X11Desktop&, Display*, Window, BoxReader&) {},
                     [](Display* dpy, Display* elsewhere, Window ours, std::string& report) {
                         if (x11::RetainedGeneration(elsewhere) != None)
                             report += "the guardian changed the arrow of another server: " +
                                       xtest::DescribeRetainedGenerations(elsewhere) + "\n";
                         if (x11::RetainedGeneration(dpy) != ours)
                             report += "the desktop's server was changed by a guardian told "
                                       "another's name\n";
                     }}),
    named_cases::ByName());

// The arrow's connection cut while no change is on its way: the desktop stops watching it rather
// than spinning on a descriptor that stays readable, and the next change opens a new one.
TEST_F(DesktopInChild, AnArrowConnectionCutWhileIdleIsLetGoAndTheNextChangeIsMade) {
    inChildGuarded([&](std::unique_ptr<x11::Guardian> guardian) {
        std::string report;
        xtest::IoErrorsReturn ioErrors;
        xtest::DisplayPtr dpy = xtest::OpenDisplay(server_.display());
        if (!dpy) return std::string("cannot open the display");
        x11::X11Desktop desktop(server_.display(), std::move(guardian));
        Timers timers;
        BoxReader boxes(timers, report);
        desktop.arrowRedrawn(RingShape());
        const Window ours = RingInPlace(desktop, dpy.get(), boxes, report);
        if (ours == None) return report;
        XKillClient(dpy.get(), ours);
        XSync(dpy.get(), False);
        const std::clock_t before = std::clock();
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (std::chrono::steady_clock::now() < end) Fl::wait(0.05);
        const double busy = static_cast<double>(std::clock() - before) / CLOCKS_PER_SEC;
        if (busy > 0.25) report += "busy for " + std::to_string(busy) + " s of 0.5 s waiting\n";
        std::vector<BYTE> other = RingShape();
        other.back() ^= 0x01;
        desktop.arrowRedrawn(other);
        Window next = None;
        RunUntil([&] {
            next = x11::RetainedGeneration(dpy.get());
            return next != None && next != ours;
        });
        if (next == None || next == ours) report += "the next change was not made\n";
        if (boxes.count() != 0) report += "a warning for changes that were made\n";
        return report;
    });
}

}  // namespace
