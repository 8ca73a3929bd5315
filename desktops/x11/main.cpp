// moxel: MOXEL on a real X display, where it changes the arrow of every X application.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrow_replace.h"
#include "dialogs.h"
#include "guardian.h"
#include "instance.h"
#include "instance_handover.h"
#include "moxel_command_line.h"
#include "session_arrow.h"
#include "start.h"
#include "toolkit_atoms.h"
#include "toolkit_preferences.h"
#include "x11desktop.h"
#include "xerror_report.h"

namespace {

constexpr const char* kAbout =
    "Runs MOXEL on the X display named by DISPLAY. Click its icon for its menu;\n"
    "drop a .CUR file on it, or choose one with File, to make it the arrow.\n";

// Once the display is gone nothing can be shown or put back here; the guardian tries, then
// the program ends as Xlib requires, without going back into it. The arrow's own connections
// handle their loss themselves.
int OnDisplayLost(Display* display) {
    if (display != fl_display) return 0;
    std::fputs("moxel: the X display has gone away\n", stderr);
    std::_Exit(1);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const moxelcli::Command command = moxelcli::Parse(args);
    switch (command.action) {
    case moxelcli::Command::Action::Help:
        std::fputs(moxelcli::HelpText(kAbout).c_str(), stdout);
        return 0;
    case moxelcli::Command::Action::Version:
        std::fputs(moxelcli::VersionText().c_str(), stdout);
        return 0;
    case moxelcli::Command::Action::UsageError:
        std::fputs(moxelcli::UsageErrorText(command.problem).c_str(), stderr);
        return moxelcli::kUsageStatus;
    case moxelcli::Command::Action::Run: break;
    }
    const char* displayName = std::getenv("DISPLAY");
    if (displayName == nullptr || *displayName == '\0') {
        std::fputs("moxel: no X display (DISPLAY is not set); moxel-sim runs without one\n", stderr);
        return 2;
    }
    // Started before any connection exists, so that it shares none of ours.
    auto guardian = x11::Guardian::Start(displayName);

    // A write to a connection the server has cut would raise SIGPIPE and end moxel there, before
    // Xlib can tell it the display is gone: the loss is Xlib's to report (OnDisplayLost).
    ::signal(SIGPIPE, SIG_IGN);
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        std::fprintf(stderr, "moxel: cannot open the X display %s\n", displayName);
        return 2;
    }
    // Before anything is asked of the server: without a handler of ours, any X error would end
    // moxel, and a drag source that vanishes mid-drop is not moxel's fault.
    x11::ReportXErrors("moxel");
    XSetIOErrorHandler(OnDisplayLost);
    x11::InternToolkitAtoms(display);
    // moxel writes no file: not FLTK's preferences either.
    x11::KeepToolkitPreferencesInMemory();
    fl_open_display(display);
    // Every window of ours, FLTK's dialogs among them, is known to the desktop as moxel's.
    Fl_Window::default_xclass("moxel");
    if (!x11::CanChangeArrow(display)) {
        x11::ShowMessageBox("MOXEL cannot change the arrow on this X server: it lacks the XFIXES "
                            "extension, version 2 or later.",
                            "WARNING", MB_ICONSTOP);
        return 1;
    }

    real::StartUp start;
    start.guardianMissing = guardian == nullptr;
    start.file = command.file;
    // The display's one MOXEL from here to its end, unless another runs already: that one is
    // handed the file, if there is one.
    x11::Instance instance(display);
    if (!instance.claimed() && command.file) {
        x11::HandoverLink link(display, instance);
        real::Handover handover = real::HandOver(link, *command.file);
        switch (handover.outcome) {
        case real::Handover::Outcome::HandedOver: return 0;
        case real::Handover::Outcome::NotApplied: return 1;
        case real::Handover::Outcome::RunAsInstance: start.file = std::move(handover.file); break;
        }
    }
    start.previousInstance = !instance.claimed();
    // In a Wayland session this display is its Xwayland; the session's own arrow is changed too.
    std::unique_ptr<wayland::SessionArrow> session;
    if (wayland::InWaylandSession())
        session = std::make_unique<wayland::SessionArrow>(wayland::SessionSettings());
    x11::X11Desktop desktop(displayName, std::move(guardian),
                            instance.claimed() ? &instance : nullptr, std::move(session));
    return real::Run(desktop, start);
}
