// moxel itself on a private X server, driven through its real user interface, with a probe
// client that shows what the arrow looks like to every other application.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "cursorart.h"
#include "probe.h"
#include "process.h"
#include "xserver.h"

namespace xtest {

using namespace std::chrono_literals;

// Until the condition holds or the time is up; true when it held.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout) {
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(50ms);
    }
}

// The same for a condition that clients are to make hold: false at once, the test failed saying
// so, when one of them has ended (Clients::allLive).
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout, const Clients& clients) {
    bool held = false;
    Eventually([&] { return (held = condition()) || !clients.allLive(); }, timeout);
    return held;
}

// The program's title: its icon's and its own message boxes'.
inline constexpr const char* kTitle = "MoxelbrandelV1.10";
// The cursor theme and size of every session the tests start, whatever the machine's default.
inline constexpr const char* kTheme = "Adwaita";
inline constexpr const char* kThemeSize = "24";

// The environment every program of a session gets: the server, a fixed cursor theme, and a home
// of the test's own (session_home.h).
std::vector<std::string> SessionEnvironment(const std::string& display);

// The sample's art, as drawn in samples/NAME.txt, and its cursor file.
cursorart::Art SampleArt(const std::string& name);
std::string SamplePath(const std::string& name);

// True when the image is exactly the art as X draws it: every pixel and the hot spot.
bool ShowsArt(const CursorImage& image, const cursorart::Art& art);

// The generations of moxel's arrow that the server retains: the root's children that carry their
// own mark (x11::kRetainedProperty).
int RetainedGenerations(Display* dpy);

// For failure messages: each of them, and the program of the process that made it.
std::string DescribeRetainedGenerations(Display* dpy);

// The same, waited for until it is one, within `bound`: the kill that frees a generation still
// connected when the next took its place goes out once the change is made, on the next one's
// connection, and may not have been done yet. What it is then.
int WaitForOneRetainedGeneration(Display* dpy, std::chrono::milliseconds bound = 10s);

// What any client can do: marks another client's `window` as a generation of moxel's arrow (the
// mark's property holding its own id) and names it on the root as the retained one. False when
// the window is gone.
bool ForgeGeneration(Display* dpy, unsigned long window);

// The clients of the server, connected or retained, that the processes `pids` made (X-Resource
// knows each client's process, and keeps it for a retained one); -1 when it cannot tell.
int ServerClientsOf(Display* dpy, const std::vector<pid_t>& pids);

// A connection of a process to the server, as X-Resource tells of it.
struct Connection {
    unsigned long base = 0;      // its resource ids' base
    unsigned long resource = 0;  // one of its resources, by which XKillClient ends it; 0 for none
    int windows = 0;             // the windows it made
};
// The connections the process with `pid` has open, as the server knows its clients' processes.
std::vector<Connection> ConnectionsOf(Display* dpy, pid_t pid);

// As moxel's own handler does for connections other than FLTK's, the process's handler of lost
// connections returns (Xlib's default would end the process), for as long as this lives.
class IoErrorsReturn {
public:
    IoErrorsReturn() : before_(XSetIOErrorHandler(Return)) {}
    ~IoErrorsReturn() { XSetIOErrorHandler(before_); }
    IoErrorsReturn(const IoErrorsReturn&) = delete;
    IoErrorsReturn& operator=(const IoErrorsReturn&) = delete;

private:
    static int Return(Display*) { return 0; }
    XIOErrorHandler before_;
};

// Whether a window manager on the display's default screen takes a new window of ours into its care
// within `timeout`.
bool TakesAWindowIntoItsCare(Display* dpy, std::chrono::milliseconds timeout, const Clients& clients);

class MoxelSession {
public:
    // Its waits on what a client is to show (the icon, a menu, a box, the chooser, the probe's
    // arrow) watch every client it started that the test has not ended: one that dies fails the
    // test at once.
    MoxelSession();
    // On a server started with `serverArgs` besides the usual ones ("-screen", "0", "1280x800x24"
    // gives it another screen size).
    explicit MoxelSession(const std::vector<std::string>& serverArgs);

    XServer server;
    std::unique_ptr<Probe> probe;
    std::optional<CursorImage> original;  // what the probe saw before moxel started
    Clients clients;                      // every moxel and client it started

    // Starts a moxel in the samples' folder, where its file chooser opens; through `wrapper`
    // (a program and its arguments that run the rest) when one is given.
    std::unique_ptr<Process> startMoxel(const std::vector<std::string>& wrapper = {});
    // A moxel as startMoxel starts it, given the arguments `args` (a file to start with, say).
    std::unique_ptr<Process> startMoxelWith(const std::vector<std::string>& args);
    // The same with the moxel at `program` (an installed one, say).
    std::unique_ptr<Process> startMoxelProgram(const std::string& program,
                                               const std::vector<std::string>& args = {},
                                               const std::vector<std::string>& wrapper = {});
    // Starts another program of the desktop, with the session's environment, on the session's
    // server whatever the toolkit would otherwise choose (a Wayland display of the user's, say),
    // its output discarded unless asked for.
    std::unique_ptr<Process> startClient(std::vector<std::string> argv,
                                         Output output = Output::Discarded);
    // Ends the connection of the client that made `window`, as xkill does.
    bool killClientOf(unsigned long window);
    // The icon\'s window, or 0 when none appears. The window found is the icon from then on.
    unsigned long waitForIcon(std::chrono::milliseconds timeout = 15s);

    // A click on the icon, then the menu item whose underlined letter is `key`.
    bool pickFromMenu(unsigned long icon, const std::string& key);
    // The same as a user's own keyboard does it: the key goes to whichever window holds the
    // keyboard, pressed again until the menu has it and closes. Each event carries the server's
    // time, as a user's does.
    bool pickFromMenuAsUser(unsigned long icon, const std::string& key);
    // Chooses the file `name` of the folder the open file chooser shows, typed into its name
    // field as a user types it.
    bool chooseInFileChooser(const std::string& name);
    // Presses OK on the message box titled `caption`; false when none shows.
    bool dismissMessageBox(const std::string& caption, std::chrono::milliseconds timeout = 10s);

    // Waits until the probe sees the art, or the original; false after `timeout`.
    bool probeShows(const cursorart::Art& art, std::chrono::milliseconds timeout = 10s);
    bool probeShowsOriginal(std::chrono::milliseconds timeout = 10s);
    std::string probeSays();  // what the probe sees now, for failure messages

    // Where the window is on the screen, and its size.
    struct Geometry {
        int x = 0, y = 0, width = 0, height = 0;
        bool operator==(const Geometry&) const = default;
    };
    std::optional<Geometry> geometryOf(unsigned long window);
    // A menu is open.
    bool menuOpen();

    // Whether an EWMH window manager runs on the server and serves its clients, within
    // `timeout`: it announces itself, then takes a window of ours into its care. Openbox
    // announces itself before it has started: what a client asks meanwhile (moxel's icon to be
    // shown, say) it may leave unread until something new reaches it, so it is nudged with a
    // change to a property of the root until it takes the window.
    bool windowManagerServes(std::chrono::milliseconds timeout);
    // Whether the window asks never to be given the keyboard focus.
    bool refusesFocus(unsigned long window);
    // Whether the window's _NET_WM_STATE holds `state`.
    bool hasWmState(unsigned long window, const char* state);
    // The names of the viewable windows, for failure messages: "shown: \"a\", \"b\"".
    std::string windowsShown();
    // The viewable windows named `name`.
    std::vector<unsigned long> windowsNamed(const std::string& name);
    // The message box titled `caption`: the newest viewable window of that name that is not the
    // icon; 0 when none shows in time.
    unsigned long waitForMessageBox(const std::string& caption,
                                    std::chrono::milliseconds timeout = 10s);
    // The window that has the keyboard focus; 0 for none, 1 for the pointer's window.
    unsigned long focus();
    // WM_CLASS, its instance and class joined by a '/': "moxel/Moxel".
    std::string classOf(unsigned long window);
    // The open menu's window, or 0 when none opens in time.
    unsigned long waitForMenu(std::chrono::milliseconds timeout);

private:
    unsigned long icon_ = 0;
};

}  // namespace xtest
