/*
 * Runs a desktop of real clients on a test X server and reads the cursor that its screens show.
 * The constructor brings up the server, a temporary folder for the configuration files and a
 * viewer for each screen; ready() has to come back empty before the rest is used. The start calls
 * add clients, and startMoxel() sets the icon that drop() and end() work on. The reading calls all
 * go through read(), which moves the pointer and asks that screen's viewer. Steps that can fail
 * return a string, empty on success, and the waits poll up to a bound instead of sleeping for a
 * fixed time.
 */
#include "live_desktop.h"

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <string_view>

#include "xdnd_source.h"
#include "xdotool.h"
#include "window_tree.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"
#include "xsettings.h"

namespace xtest {

namespace {

constexpr auto kBound = 30s;  // for a window manager or a client to come up on a loaded machine

// The window's place on its screen's root, and its size.
std::optional<std::pair<int, int>> Corner(Display* dpy, unsigned long window) {
    x11::ErrorTrap trap(dpy);  // it may be gone
    XWindowAttributes attributes{};
    int x = 0, y = 0;
    Window child = 0;
    // The trap is asked last, after both requests have gone out, so a window that vanishes between
    // them also gives nothing rather than a stale place.
    if (!XGetWindowAttributes(dpy, window, &attributes) ||
        !XTranslateCoordinates(dpy, window, attributes.root, 0, 0, &x, &y, &child) || trap.failed())
        return std::nullopt;
    return std::pair{x, y};
}

// mkdtemp writes the chosen name over the X's in `pattern` itself, so the same string is returned.
// An empty result means that no folder was made, which ready() reports.
std::string MakeFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "moxel-desktop-XXXXXX").string();
    return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

LiveDesktop::LiveDesktop(const std::vector<std::string>& serverArgs)
    : session(serverArgs), folder_(MakeFolder()) {
    if (!session.server.ok()) return;
    xtest::DisplayPtr dpy = OpenDisplay(display());
    // With no connection the loop does not run and viewers_ stays empty, which ready() turns into
    // its message.
    for (int screen = 0; dpy && screen < ScreenCount(dpy.get()); ++screen)
        viewers_.push_back(std::make_unique<Viewer>(displayOf(screen)));
}

// The programs go before the folder, since their configuration files lie in it. The server, held
// by `session`, outlasts both: members are destroyed only after this body has run.
LiveDesktop::~LiveDesktop() {
    moxel.reset();
    processes_.clear();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

std::string LiveDesktop::ready() const {
    // The server is asked first because a server that failed also leaves no viewers, and its own
    // error says more.
    if (!session.server.ok()) return session.server.error();
    if (folder_.empty()) return "no folder for the desktop's files";
    if (viewers_.empty()) return "the server has no screen to look at";
    for (const auto& viewer : viewers_)
        if (!viewer->ok()) return "a screen cannot be looked at";
    return "";
}

std::string LiveDesktop::displayOf(int screen) const {
    return display() + "." + std::to_string(screen);
}

// The reference stays good while more programs are started: the vector holds pointers, so growing
// it does not move the Process. settings_ depends on this.
Process& LiveDesktop::start(std::vector<std::string> argv, int screen,
                            std::vector<std::string> env) {
    std::vector<std::string> all = SessionEnvironment(displayOf(screen));
    all.emplace_back("NO_AT_BRIDGE=1");  // GTK's accessibility bus, which no test has
    all.insert(all.end(), env.begin(), env.end());
    // Copied before `argv` is moved into the Process, after which it could no longer be read.
    const std::string name = argv.empty() ? "" : argv.front();
    processes_.push_back(std::make_unique<Process>(std::move(argv), std::move(all),
                                                   ProcessOptions{Output::Discarded}));
    session.clients.watch(*processes_.back(), name);
    return *processes_.back();
}

// Openbox serves a screen once it has announced itself on that screen's root; a window of ours
// taken into its care (WM_STATE) shows that it has started.
std::string LiveDesktop::startOpenbox(int screen) {
    Process& openbox = start({"openbox", "--sm-disable"}, screen);
    if (!openbox.started()) return openbox.error();
    // Opened by the screen's own name, so that the connection's default screen, and with it the
    // default root, is the one this Openbox serves.
    DisplayPtr connection = OpenDisplay(displayOf(screen));
    if (!connection) return "cannot open " + displayOf(screen);
    return TakesAWindowIntoItsCare(connection.get(), kBound, session.clients)
               ? ""
               : "Openbox did not serve screen " + std::to_string(screen);
}

std::string LiveDesktop::startI3() {
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before i3 is started on it.
    std::ofstream(folder_ + "/i3") << "# i3 config file (v4)\nfont fixed\nipc-socket " << folder_
                                   << "/ipc\nbar {\n}\n";
    // i3 loads its cursors through libxcb-cursor, which reads the theme from the server's
    // resources, not from XCURSOR_THEME: without them it takes the machine's default theme,
    // whatever that is, and not the session's.
    const std::string merged = mergeResources(std::string("Xcursor.theme: ") + kTheme +
                                              "\nXcursor.size: " + kThemeSize + "\n");
    if (!merged.empty()) return merged;
    Process& i3 = start({"i3", "-c", folder_ + "/i3"});
    if (!i3.started()) return i3.error();
    if (!session.windowManagerServes(kBound)) return "i3 did not start";
    if (WaitForWindow(display(), "i3bar for output screen", kBound,
                      [this] { return session.clients.allLive(); }) == 0)
        return "i3bar did not show";
    return "";
}

std::string LiveDesktop::startSettings(const std::string& theme, int size) {
    std::ofstream(folder_ + "/xsettingsd")
        << "Gtk/CursorThemeName \"" << theme << "\"\nGtk/CursorThemeSize " << size << "\n";
    // Kept so that changeSettings() can signal the daemon; processes_ owns it, and the pointer
    // holds until the destructor clears them.
    settings_ = &start({"xsettingsd", "-c", folder_ + "/xsettingsd"});
    if (!settings_->started()) return settings_->error();
    return settingsSay(theme, size);
}

std::string LiveDesktop::changeSettings(const std::string& theme, int size) {
    if (settings_ == nullptr) return "no settings daemon runs";
    std::ofstream(folder_ + "/xsettingsd")
        << "Gtk/CursorThemeName \"" << theme << "\"\nGtk/CursorThemeSize " << size << "\n";
    // The file has to be written and closed before this, as SIGHUP makes xsettingsd read it again.
    if (!settings_->signal(SIGHUP)) return "the settings daemon has ended";
    return settingsSay(theme, size);
}

// Asks as a client would: finds the owner of the settings selection of screen 0, reads the
// property on its window and parses the cursor entries out of it.
std::string LiveDesktop::settingsSay(const std::string& theme, int size) {
    DisplayPtr dpy = OpenDisplay(display());
    if (!dpy) return "cannot open " + display();
    const Atom selection = XInternAtom(dpy.get(), "_XSETTINGS_S0", False);
    const Atom property = XInternAtom(dpy.get(), "_XSETTINGS_SETTINGS", False);
    const bool told = Eventually(
        [&] {
            const Window owner = XGetSelectionOwner(dpy.get(), selection);
            // No daemon has taken the selection yet, so try again until the bound.
            if (owner == 0) return false;
            // The owner may go between being named and being read; that counts as not yet told.
            x11::ErrorTrap trap(dpy.get());
            const auto read = x11::ReadProperty(dpy.get(), owner, property, property, 1 << 16);
            if (!read || trap.failed()) return false;
            const std::string bytes = read->text();
            const x11::CursorSettings now = x11::ReadCursorSettings(
                std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
            // Both have to match, so the settings from before a change do not pass: after a change
            // from 24 to 32, a read that still says 24 is tried again.
            return now.theme == theme && now.size == size;
        },
        kBound, session.clients);
    return told ? "" : "the settings never said " + theme + " at " + std::to_string(size);
}

std::string LiveDesktop::mergeResources(const std::string& lines) {
    const std::string file = folder_ + "/resources";
    std::ofstream(file) << lines;
    // Its output is not discarded as in start(), because the error below quotes it. It ends by
    // itself, so it is not kept among processes_.
    Process xrdb({"xrdb", "-nocpp", "-merge", file}, SessionEnvironment(display()));
    const std::optional<int> status = xrdb.wait(kBound);
    // An empty status is unequal to 0 as well, so an xrdb that did not end within the bound takes
    // this branch too.
    if (status != 0)
        return "xrdb -merge " + (status ? "ended with " + std::to_string(*status) : "did not end") +
               ": " + xrdb.output();
    return "";
}

// A caller that gave a title should check the window: read() takes 0 for the bare root and would
// report the root's cursor.
Spot LiveDesktop::spot(const std::string& name, const std::string& title, int screen) {
    if (title.empty()) return Spot{name, screen, 0};
    return Spot{name, screen, WaitForWindow(displayOf(screen), title, kBound,
                                            [this] { return session.clients.allLive(); })};
}

std::optional<CursorImage> LiveDesktop::read(const Spot& spot) {
    if (spot.screen < 0 || spot.screen >= static_cast<int>(viewers_.size())) return std::nullopt;
    Viewer& viewer = *viewers_[spot.screen];
    // A fixed point in root coordinates, so the screen has to be wider than 1000 and higher than
    // 740 pixels.
    if (spot.window == 0) return viewer.readAt(1000, 740, 0);
    DisplayPtr dpy = OpenDisplay(displayOf(spot.screen));
    if (!dpy) return std::nullopt;
    // Asked anew at each read, since a window manager may have moved the window since the last
    // one.
    const auto corner = Corner(dpy.get(), spot.window);
    if (!corner) return std::nullopt;
    // Into the window from outside it, as a person's pointer comes: a client may set its cursor
    // anew as the pointer enters (GDK does).
    const int x = corner->first + 8, y = corner->second + 8;
    // For a window at (100, 50) the target is (108, 58) and the pointer first goes to (92, 42),
    // outside it. At (0, 50) there is no room on the left, so it goes to (408, 42), which is still
    // above the window. This first image is dropped.
    viewer.readAt(x >= 16 ? x - 16 : x + 400, y >= 16 ? y - 16 : y + 400, 0);
    return viewer.readAt(x, y, spot.window);
}

// On a timeout this returns the last thing read, wanted or not, or nothing if the last read
// failed. Callers therefore have to test the result again, as showEach() does.
std::optional<CursorImage> LiveDesktop::readUntil(
    const Spot& spot, const std::function<bool(const CursorImage&)>& wanted,
    std::chrono::milliseconds timeout) {
    std::optional<CursorImage> seen;
    Eventually([&] { return (seen = read(spot)) && wanted(*seen); }, timeout, session.clients);
    return seen;
}

std::vector<std::optional<CursorImage>> LiveDesktop::readEach(const std::vector<Spot>& spots,
                                                                std::string& missing) {
    std::vector<std::optional<CursorImage>> seen;
    for (const Spot& spot : spots) {
        // Any image will do, so this waits only for a spot to become readable. An unreadable one
        // still gets its empty entry, which keeps the result in step with `spots` for
        // showEachAgain().
        seen.push_back(readUntil(spot, [](const CursorImage&) { return true; }));
        if (!seen.back()) missing += (missing.empty() ? "" : ", ") + spot.name;
    }
    return seen;
}

std::string LiveDesktop::showEach(const std::vector<Spot>& spots, const cursorart::Art& art,
                                  const std::string& when) {
    auto shows = [&](const CursorImage& image) { return ShowsArt(image, art); };
    std::string wrong;
    for (const Spot& spot : spots) {
        const auto seen = readUntil(spot, shows);
        if (!seen || !shows(*seen))
            wrong += when + ", over " + spot.name + ": " + Describe(seen);
    }
    return wrong;
}

std::string LiveDesktop::showEachAgain(const std::vector<Spot>& spots,
                                       const std::vector<std::optional<CursorImage>>& before,
                                       const std::string& when) {
    std::string wrong;
    for (std::size_t i = 0; i < spots.size() && i < before.size(); ++i) {
        // Nothing was read here before, so there is nothing to compare with.
        if (!before[i]) continue;
        const auto seen = readUntil(spots[i], [&](const CursorImage& image) { return image == before[i]; });
        if (seen != before[i])
            wrong += when + ", over " + spots[i].name + " now " + Describe(seen) + "before " +
                     Describe(before[i]);
    }
    return wrong;
}

std::string LiveDesktop::startMoxel(const std::vector<std::string>& args) {
    // The new moxel is started before the Process of an earlier one is destroyed, so an earlier
    // one should be ended first.
    moxel = session.startMoxelWith(args);
    if (!moxel->started()) return moxel->error();
    icon = session.waitForIcon();
    return icon != 0 ? "" : "no icon appeared; moxel said: " + moxel->output();
}

// `sample` is a name without its ending: "hand" drops hand.cur. The icon has to be there already,
// from startMoxel().
std::string LiveDesktop::drop(const std::string& sample) {
    std::string error;
    if (!DropUris(display(), icon, {FileUri(SamplePath(sample + ".cur"))}, error)) return error;
    return "";
}

// The menu is moxel's own window above the others (class moxel), which no window manager
// handles; other clients (GTK, Qt) have such windows too, of their own classes.
std::string LiveDesktop::pickClose() {
    const std::string& d = display();
    if (const ToolResult result = ClickOnce(d, icon); result.status != 0)
        return "xdotool could not click the icon: " + result.err;
    DisplayPtr dpy = OpenDisplay(d);
    if (!dpy) return "cannot open " + d;
    Window menu = 0;
    Eventually(
        [&] {
            x11::ErrorTrap trap(dpy.get());  // a window may go while it is looked at
            for (const Window window : x11::ChildrenOf(dpy.get(), DefaultRootWindow(dpy.get()))) {
                if (menu != 0) break;
                XWindowAttributes attributes{};
                XClassHint hint{};
                // The icon is left out by its id, since it carries the same class as the menu. A
                // window that is not yet viewable is passed over and looked at again on the next
                // try.
                if (window == icon || !XGetWindowAttributes(dpy.get(), window, &attributes) ||
                    !attributes.override_redirect || attributes.map_state != IsViewable ||
                    !XGetClassHint(dpy.get(), window, &hint))
                    continue;
                // Xlib allocates both strings, so both are taken into handles to be freed, though
                // only the instance name is compared.
                x11::XFreeHandle<char> instance(hint.res_name), kind(hint.res_class);
                if (instance && std::string_view(instance.get()) == "moxel") menu = window;
            }
            return menu != 0;
        },
        5s, session.clients);
    if (menu == 0) return "moxel's menu did not open";
    // The menu closes on the key going down: the key coming up finds no window, and xdotool's
    // status says so. Whether the pick was taken, moxel's end tells.
    Xdotool(d, {"key", "--window", std::to_string(menu), "c"});
    return "";
}

std::string LiveDesktop::end(End how) {
    if (!moxel) return "no moxel runs";
    std::optional<int> status;
    int wanted = 0;
    switch (how) {
    case End::Close:
        if (std::string error = pickClose(); !error.empty()) return error;
        status = moxel->wait(kBound);
        break;
    case End::Terminated:
        if (!moxel->signal(SIGTERM)) return "moxel had ended before SIGTERM";
        status = moxel->wait(kBound);
        break;
    case End::Killed:
        if (!moxel->signal(SIGKILL)) return "moxel had ended before SIGKILL";
        status = moxel->wait(kBound);
        // A death by signal is expected as 128 plus its number, here 128 + 9 = 137; the other two
        // ways have to end with 0.
        wanted = 128 + SIGKILL;
        break;
    }
    // If the wait ran out, `status` is empty and equals neither 0 nor 137, so a moxel that did not
    // end is reported as having ended with "nothing".
    if (status == wanted) return "";
    return "moxel ended with " + (status ? std::to_string(*status) : std::string("nothing")) +
           "; it said: " + moxel->output();
}

}  // namespace xtest
