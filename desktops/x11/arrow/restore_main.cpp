// moxel-restore DISPLAY INSTANCE [PID STARTED]: what the guardian becomes when moxel ended with
// its arrow in place. It puts the theme's arrow back, as moxel's own ending would have, on moxel's
// server (PID, started then, when moxel knew it): a server that has ended took moxel's cursors
// with it, and another one now at the display's name was never moxel's to change. Nor does it
// when the arrow in place is that of another MOXEL, which runs as the instance now
// (instance_selection.h). INSTANCE is the ended moxel's window, in decimal; 0 for none.
//
// In a Wayland session it first puts back the session's own cursor setting and removes MOXEL's
// theme, as moxel recorded them (session_arrow.h).
//
// It ends with 0 when the arrow is back or was not moxel's to put back; otherwise with 1, or 2
// for arguments it cannot read, having said why in one line on standard error (moxel's, which
// its guardian keeps).
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "arrow_replace.h"
#include "server_process.h"
#include "session_arrow.h"
#include "xhandles.h"

namespace {

template <typename Number>
std::optional<Number> Parse(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

int Say(int status, const std::string& why) {
    std::fprintf(stderr, "moxel-restore: %s\n", why.c_str());
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr const char* kUsage = "usage: moxel-restore DISPLAY INSTANCE [PID STARTED]";
    if (argc != 3 && argc != 5) return Say(2, kUsage);
    // The session's own settings first: they outlive the server (dconf keeps gsettings' value
    // across logins), and are put back from what moxel recorded, whatever became of its server.
    std::string sessionProblem;
    const bool sessionBack = wayland::RestoreRecorded(x11::kArrowNames, sessionProblem);
    if (!sessionBack) Say(1, "the session's arrow setting: " + sessionProblem);
    const int done = sessionBack ? 0 : 1;
    const auto instance = Parse<unsigned long>(argv[2]);
    if (!instance) return Say(2, std::string("INSTANCE is no window's number: ") + argv[2]);
    std::optional<x11::ServerProcess> server;
    if (argc == 5) {
        const auto pid = Parse<pid_t>(argv[3]);
        const auto started = Parse<unsigned long long>(argv[4]);
        if (!pid || *pid <= 0 || !started)
            return Say(2, std::string("PID and STARTED are no process's: ") + argv[3] + " " + argv[4]);
        server = x11::ServerProcess{*pid, *started};
        if (!x11::StillRuns(*server)) return done;
    }
    const std::string display = argv[1];
    {
        // What keeps the arrow from coming back, told before it is tried.
        const x11::DisplayHandle connection = x11::OpenDisplay(display);
        if (!connection)
            return Say(1, "cannot open display \"" + display + "\": moxel's arrow stays in place");
        if (!x11::Reaches(ConnectionNumber(connection.get()), server)) return done;
        if (!x11::CanChangeArrow(connection.get()))
            return Say(1, "the server at \"" + display + "\" lacks XFIXES 2: moxel's arrow stays in place");
    }
    x11::ArrowReplacer replacer(display, server);
    replacer.setInstance(*instance);
    switch (replacer.restoreOriginal()) {
    case x11::ArrowChange::Made:
    case x11::ArrowChange::LeftAlone: return done;
    case x11::ArrowChange::Uncertain:
        return Say(1, "the server at \"" + display +
                          "\" failed while the theme's arrow was put back: some cursors may still be moxel's");
    case x11::ArrowChange::NotMade:
    case x11::ArrowChange::Pending: break;
    }
    return Say(1, "the theme's arrow could not be put back on \"" + display +
                      "\": moxel's arrow stays in place");
}
