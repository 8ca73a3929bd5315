#include "moxel_session.h"

#include <X11/Xatom.h>
#include <X11/extensions/XRes.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <thread>

#include "arrow_replace.h"
#include "session_home.h"
#include "xdotool.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"

namespace xtest {

namespace {

// Reading stops at the first word that is not a number, so empty output gives an empty list.
std::vector<unsigned long> WindowIds(const std::string& text) {
    std::vector<unsigned long> ids;
    std::istringstream lines(text);
    for (unsigned long id; lines >> id;) ids.push_back(id);
    return ids;
}

// Looks through the root's direct children for a viewable override-redirect window larger than 1 x
// 1, and takes the first that fits. XQueryTree lists them from the bottom of the stack up.
Window MenuShown(Display* dpy) {
    x11::ErrorTrap trap(dpy);  // a window may go while it is looked at
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &raw, &count)) return 0;
    x11::XFreeHandle<Window> children(raw);
    Window menu = 0;
    for (unsigned int i = 0; i < count && menu == 0; ++i) {
        const Window window = children.get()[i];
        XWindowAttributes attributes{};
        bool shown = XGetWindowAttributes(dpy, window, &attributes) &&
                     attributes.override_redirect && attributes.map_state == IsViewable &&
                     attributes.c_class == InputOutput && attributes.width > 1 &&
                     attributes.height > 1;
        // The probes' windows are of that kind too, and a window manager's 1 x 1 helpers.
        char* rawName = nullptr;
        // XFetchName returns zero for a window without a name, which then stays a candidate.
        if (shown && XFetchName(dpy, window, &rawName)) {
            x11::XFreeHandle<char> name(rawName);
            shown = !name || std::string_view(name.get()) != "xtest probe";
        }
        if (shown) menu = window;
    }
    // An error anywhere in the scan discards even a menu already found; waitForMenu looks again
    // until its time is up.
    return trap.failed() ? 0 : menu;
}

// A 32-bit property of the window; empty when it has none.
std::vector<unsigned long> Property(Display* dpy, Window window, const char* name, Atom type) {
    x11::ErrorTrap trap(dpy);  // the window may be gone
    std::optional<x11::Property> values =
        x11::ReadProperty(dpy, window, XInternAtom(dpy, name, False), type, 64);
    if (!values || values->format != 32) return {};
    return values->items;
}

// The name as a pattern that matches it alone.
std::string Literal(const std::string& name) {
    // xdotool takes names as regular expressions, so each special character gets a backslash:
    // "a.b" becomes "a\.b" and no longer matches "axb".
    std::string out;
    for (char c : name) {
        if (std::string_view(".[]()*+?{}|^$\\").find(c) != std::string_view::npos) out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

// MOXEL_TRACE out of it: what the programs write is the tests' to ask for.
std::vector<std::string> SessionEnvironment(const std::string& display) {
    std::vector<std::string> env{"DISPLAY=" + display, std::string("XCURSOR_THEME=") + kTheme,
                                 std::string("XCURSOR_SIZE=") + kThemeSize, "MOXEL_TRACE"};
    // What the session's programs keep goes into its own home; they reach no bus of the user's.
    const std::vector<std::string>& home = SessionHomeEnvironment();
    env.insert(env.end(), home.begin(), home.end());
    env.emplace_back("DBUS_SESSION_BUS_ADDRESS");
    return env;
}

std::string SamplePath(const std::string& name) { return std::string(MOXEL_SAMPLES) + "/" + name; }

// Text that does not parse gives an empty Art, and the parser's message is dropped; a test sees
// this as a comparison with empty art.
cursorart::Art SampleArt(const std::string& name) {
    std::ifstream in(SamplePath(name + ".txt"));
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    auto art = cursorart::Parse(text.str(), error);
    return art ? *art : cursorart::Art{};
}

// X cannot invert what is under the arrow: an inverted pixel is drawn black.
bool ShowsArt(const CursorImage& image, const cursorart::Art& art) {
    cursorart::Art drawn = art;
    for (std::string& row : drawn.rows)
        for (char& c : row)
            if (c == '~') c = '#';
    auto seen = ToArt(image);
    return seen && *seen == drawn;
}

namespace {

// The root's children that carry their own mark; nothing when the tree cannot be read.
std::optional<std::vector<Window>> RetainedMarks(Display* dpy) {
    const Atom property = XInternAtom(dpy, x11::kRetainedProperty, False);
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &raw, &count)) return std::nullopt;
    x11::XFreeHandle<Window> children(raw);
    x11::ErrorTrap trap(dpy);  // a window may go while we look
    std::vector<Window> marks;
    for (unsigned int i = 0; i < count; ++i) {
        const Window child = children.get()[i];
        if (x11::ReadSingle(dpy, child, property, XA_CARDINAL) == child) marks.push_back(child);
    }
    return marks;
}

// The process of the client that made the resource; 0 when the server cannot tell.
pid_t ProcessOf(Display* dpy, XID resource) {
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(dpy, &eventBase, &errorBase)) return 0;
    XResClientIdSpec asked{resource, XRES_CLIENT_ID_PID_MASK};
    long found = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(dpy, 1, &asked, &found, &values) != Success) return 0;
    const pid_t pid = found > 0 ? XResGetClientPid(&values[0]) : 0;
    XResClientIdsDestroy(found, values);
    return pid > 0 ? pid : 0;
}

}  // namespace

int RetainedGenerations(Display* dpy) {
    const auto marks = RetainedMarks(dpy);
    return marks ? static_cast<int>(marks->size()) : -1;
}

std::string DescribeRetainedGenerations(Display* dpy) {
    const auto marks = RetainedMarks(dpy);
    if (!marks) return "the root's windows cannot be read";
    std::ostringstream text;
    text << marks->size() << " generations retained:";
    for (Window mark : *marks) {
        const pid_t pid = ProcessOf(dpy, mark);
        std::error_code error;
        const auto program =
            std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error);
        text << " 0x" << std::hex << mark << std::dec << " by process " << pid << " ("
             << (error ? "ended" : program.string()) << ")";
    }
    return text.str();
}

int WaitForOneRetainedGeneration(Display* dpy, std::chrono::milliseconds bound) {
    int count = 0;
    Eventually([&] { return (count = RetainedGenerations(dpy)) == 1; }, bound);
    return count;
}

bool ForgeGeneration(Display* dpy, unsigned long window) {
    x11::ErrorTrap trap(dpy);
    const Atom property = XInternAtom(dpy, x11::kRetainedProperty, False);
    for (Window on : {static_cast<Window>(window), DefaultRootWindow(dpy)})
        XChangeProperty(dpy, on, property, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&window), 1);
    return !trap.failed();
}

std::vector<Connection> ConnectionsOf(Display* dpy, pid_t pid) {
    std::vector<Connection> connections;
    int count = 0;
    XResClient* raw = nullptr;
    if (!XResQueryClients(dpy, &count, &raw)) return connections;
    x11::XFreeHandle<XResClient> clients(raw);
    const Atom window = XInternAtom(dpy, "WINDOW", False);
    for (int i = 0; i < count; ++i) {
        const XID base = clients.get()[i].resource_base, mask = clients.get()[i].resource_mask;
        x11::ErrorTrap trap(dpy);  // a client may go while we look
        if (ProcessOf(dpy, base) != pid) continue;
        Connection connection{base, 0, 0};
        XResResourceIdSpec all{0, 0};
        long sizes = 0;
        XResResourceSizeValue* held = nullptr;
        if (XResQueryResourceBytes(dpy, base, 1, &all, &sizes, &held) == Success) {
            for (long r = 0; r < sizes; ++r) {
                [[maybe_unused]] const auto& [resource, bytes, references, uses] = held[r].size;
                // Not one the server made on its behalf, which is outside its range.
                if (connection.resource == 0 && (resource.resource & ~mask) == base)
                    connection.resource = resource.resource;
                if (resource.type == window) ++connection.windows;
            }
            XResResourceSizeValuesDestroy(sizes, held);
        }
        if (!trap.failed()) connections.push_back(connection);
    }
    return connections;
}

int ServerClientsOf(Display* dpy, const std::vector<pid_t>& pids) {
    int eventBase = 0, errorBase = 0;
    if (!XResQueryExtension(dpy, &eventBase, &errorBase)) return -1;
    int count = 0;
    XResClient* raw = nullptr;
    if (!XResQueryClients(dpy, &count, &raw)) return -1;
    x11::XFreeHandle<XResClient> clients(raw);
    std::vector<XResClientIdSpec> asked;
    for (int i = 0; i < count; ++i)
        asked.push_back({clients.get()[i].resource_base, XRES_CLIENT_ID_PID_MASK});
    long found = 0;
    XResClientIdValue* values = nullptr;
    if (XResQueryClientIds(dpy, static_cast<long>(asked.size()), asked.data(), &found, &values) !=
        Success)
        return -1;
    int ours = 0;
    for (long i = 0; i < found; ++i) {
        const pid_t pid = XResGetClientPid(&values[i]);
        ours += std::find(pids.begin(), pids.end(), pid) != pids.end();
    }
    XResClientIdsDestroy(found, values);
    return ours;
}

MoxelSession::MoxelSession() : MoxelSession(std::vector<std::string>{}) {}

MoxelSession::MoxelSession(const std::vector<std::string>& serverArgs) : server(serverArgs) {
    if (!server.ok()) return;
    // The probe loads its arrow from the same theme as moxel, as every client of a desktop does.
    ::setenv("XCURSOR_THEME", kTheme, 1);
    ::setenv("XCURSOR_SIZE", kThemeSize, 1);
    probe = std::make_unique<Probe>(server.display());
    if (probe->ok()) original = probe->read();
}

std::unique_ptr<Process> MoxelSession::startMoxel(const std::vector<std::string>& wrapper) {
    return startMoxelProgram(MOXEL_X11, {}, wrapper);
}

std::unique_ptr<Process> MoxelSession::startMoxelWith(const std::vector<std::string>& args) {
    return startMoxelProgram(MOXEL_X11, args);
}

std::unique_ptr<Process> MoxelSession::startMoxelProgram(const std::string& program,
                                                         const std::vector<std::string>& args,
                                                         const std::vector<std::string>& wrapper) {
    std::vector<std::string> argv = wrapper;
    for (const char* arg : {"/bin/sh", "-c", "cd \"$0\" && exec \"$@\"", MOXEL_SAMPLES})
        argv.emplace_back(arg);
    argv.push_back(program);
    argv.insert(argv.end(), args.begin(), args.end());
    auto moxel = std::make_unique<Process>(std::move(argv), SessionEnvironment(server.display()));
    clients.watch(*moxel, "moxel");
    return moxel;
}

std::unique_ptr<Process> MoxelSession::startClient(std::vector<std::string> argv,
                                                   Output output) {
    std::vector<std::string> env = SessionEnvironment(server.display());
    env.emplace_back("NO_AT_BRIDGE=1");  // GTK's accessibility bus, which no test has
    // GTK goes to a Wayland display first when there is one; Qt may be told to.
    for (const char* entry : {"WAYLAND_DISPLAY", "GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb"})
        env.emplace_back(entry);
    // A script is named by its file, not by the interpreter.
    std::string name = argv.empty() ? "" : argv.front();
    if (argv.size() > 1 && name.ends_with("python3")) name = argv[1];
    auto client = std::make_unique<Process>(std::move(argv), std::move(env), ProcessOptions{output});
    clients.watch(*client, name);
    return client;
}

// XKillClient closes the connection of whichever client created the window. A window that no
// longer exists raises an X error, which the trap turns into false.
bool MoxelSession::killClientOf(unsigned long window) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return false;
    x11::ErrorTrap trap(dpy.get());
    XKillClient(dpy.get(), window);
    return !trap.failed();
}

// The icon once it takes drops as MOXEL does: FLTK says XdndAware 4 as it maps the window, and
// MOXEL its own 5 just after. A drag begun in between speaks version 4, whose XdndFinished cannot
// say that a drop was refused, and the tests hold MOXEL to what 5 says.
unsigned long MoxelSession::waitForIcon(std::chrono::milliseconds timeout) {
    icon_ = WaitForWindow(server.display(), kTitle, timeout, [this] { return clients.allLive(); });
    DisplayPtr dpy = icon_ != 0 ? OpenDisplay(server.display()) : nullptr;
    if (!dpy) return icon_;
    const Atom aware = XInternAtom(dpy.get(), "XdndAware", False);
    // Bounded; if 5 never comes, a drop's own checks say what it found.
    Eventually(
        [&] {
            x11::ErrorTrap trap(dpy.get());
            const std::optional<unsigned long> version = x11::ReadSingle(dpy.get(), icon_, aware, XA_ATOM);
            return !trap.failed() && version == 5ul;
        },
        timeout, clients);
    return icon_;
}

// An open menu is a window of its own above the others, which no window manager handles. Looking
// for it leaves the pointer alone: a grab of ours, however short, could make the menu's fail.
unsigned long MoxelSession::waitForMenu(std::chrono::milliseconds timeout) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return 0;
    Window menu = 0;
    Eventually([&] { return (menu = MenuShown(dpy.get())) != 0; }, timeout, clients);
    return menu;
}

bool MoxelSession::pickFromMenu(unsigned long icon, const std::string& key) {
    const std::string& d = server.display();
    if (ClickOnce(d, icon).status != 0) return false;
    // To the menu itself: it may not hold the keyboard yet when it shows. xdotool's status is no
    // guide here: the menu closes on the key going down, so the key coming up finds no window.
    unsigned long menu = waitForMenu(5s);
    if (menu == 0) return false;
    Xdotool(d, {"key", "--window", std::to_string(menu), key});
    return true;
}

bool MoxelSession::pickFromMenuAsUser(unsigned long icon, const std::string& key) {
    const std::string& d = server.display();
    if (ClickOnce(d, icon).status != 0 || waitForMenu(5s) == 0) return false;
    // Until the menu holds the keyboard, the key goes to the window with the focus.
    return Eventually(
        [&] {
            Xdotool(d, {"key", key});
            std::this_thread::sleep_for(150ms);
            return !menuOpen();
        },
        5s, clients);
}

bool MoxelSession::chooseInFileChooser(const std::string& name) {
    const std::string& d = server.display();
    unsigned long chooser =
        WaitForWindow(d, "OpenCursorFile", 10s, [this] { return clients.allLive(); });
    if (chooser == 0) return false;
    std::string id = std::to_string(chooser);
    // The name field opens with the folder selected: what is typed takes its place.
    return Xdotool(d, {"windowfocus", "--sync", id}).status == 0 &&
           Xdotool(d, {"type", "--delay", "5", name}).status == 0 &&
           Xdotool(d, {"key", "Return"}).status == 0;
}

unsigned long MoxelSession::waitForMessageBox(const std::string& caption,
                                              std::chrono::milliseconds timeout) {
    // The icon carries the program's name too; the box is the newest window of that name.
    unsigned long box = 0;
    const unsigned long icon = icon_ != 0 ? icon_ : WaitForWindow(server.display(), kTitle, 0ms);
    Eventually(
        [&] {
            for (unsigned long id : windowsNamed(caption))
                if (id != icon) box = id;
            return box != 0;
        },
        timeout, clients);
    return box;
}

// True means that Return was sent to the box, not that it has closed. A test that needs it gone
// has to wait for that itself.
bool MoxelSession::dismissMessageBox(const std::string& caption,
                                     std::chrono::milliseconds timeout) {
    const std::string& d = server.display();
    const unsigned long box = waitForMessageBox(caption, timeout);
    if (box == 0) return false;
    std::string id = std::to_string(box);
    return Xdotool(d, {"windowfocus", "--sync", id}).status == 0 &&
           Xdotool(d, {"key", "Return"}).status == 0;
}

bool MoxelSession::probeShows(const cursorart::Art& art, std::chrono::milliseconds timeout) {
    auto seen = probe->readUntil([&](const CursorImage& image) { return ShowsArt(image, art); },
                                 timeout, [this] { return clients.allLive(); });
    return seen && ShowsArt(*seen, art);
}

bool MoxelSession::probeShowsOriginal(std::chrono::milliseconds timeout) {
    // Without an arrow read at the start there is nothing to compare with. The comparison is of
    // whole images, not of art as in probeShows.
    if (!original) return false;
    auto seen = probe->readUntil([&](const CursorImage& image) { return image == *original; },
                                 timeout);
    return seen && *seen == *original;
}

std::string MoxelSession::probeSays() { return Describe(probe->read()); }

std::optional<MoxelSession::Geometry> MoxelSession::geometryOf(unsigned long window) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return std::nullopt;
    x11::ErrorTrap trap(dpy.get());
    Geometry g;
    Window child = 0;
    XWindowAttributes attributes{};
    // The attributes give a position relative to the parent, which may be a window manager's
    // frame. Translating the window's own corner (0, 0) to the root gives its place on the screen.
    bool ok = XGetWindowAttributes(dpy.get(), window, &attributes) &&
              XTranslateCoordinates(dpy.get(), window, DefaultRootWindow(dpy.get()), 0, 0, &g.x,
                                    &g.y, &child);
    if (!ok || trap.failed()) return std::nullopt;
    g.width = attributes.width;
    g.height = attributes.height;
    return g;
}

bool MoxelSession::menuOpen() { return waitForMenu(0ms) != 0; }

bool MoxelSession::windowManagerServes(std::chrono::milliseconds timeout) {
    DisplayPtr connection = OpenDisplay(server.display());
    if (!connection) return false;
    Display* dpy = connection.get();
    const Window root = DefaultRootWindow(dpy);
    const bool announced = Eventually(
        [&] { return Property(dpy, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).size() == 1; },
        timeout, clients);
    return announced && TakesAWindowIntoItsCare(dpy, timeout, clients);
}

// A window manager takes a window it manages into its care by giving it a WM_STATE. One may leave
// what came before it had started unread until something new comes (Openbox does): a change to a
// property of the root nudges it.
bool TakesAWindowIntoItsCare(Display* dpy, std::chrono::milliseconds timeout, const Clients& clients) {
    const Window root = DefaultRootWindow(dpy);
    const Window window = XCreateSimpleWindow(dpy, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(dpy, window);
    const Atom wmState = XInternAtom(dpy, "WM_STATE", False);
    const Atom nudge = XInternAtom(dpy, "XTEST_NUDGE", False);
    const bool served = Eventually(
        [&] {
            XChangeProperty(dpy, root, nudge, XA_STRING, 8, PropModeReplace, nullptr, 0);
            x11::ErrorTrap trap(dpy);
            return x11::ReadProperty(dpy, window, wmState, wmState).has_value();
        },
        timeout, clients);
    XDestroyWindow(dpy, window);
    XSync(dpy, False);
    return served;
}

bool MoxelSession::refusesFocus(unsigned long window) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return false;
    x11::ErrorTrap trap(dpy.get());
    x11::XFreeHandle<XWMHints> hints(XGetWMHints(dpy.get(), window));
    // Only an explicit input hint of False counts as a refusal; a window without hints, or with
    // the flag unset, gives false.
    return hints && (hints->flags & InputHint) && !hints->input;
}

bool MoxelSession::hasWmState(unsigned long window, const char* state) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return false;
    // A window without the property, or one already gone, gives an empty list and so false.
    std::vector<unsigned long> states = Property(dpy.get(), window, "_NET_WM_STATE", XA_ATOM);
    Atom wanted = XInternAtom(dpy.get(), state, False);
    return std::find(states.begin(), states.end(), wanted) != states.end();
}

// Besides a window id this can be 0 for no focus or no connection, or PointerRoot (1), when the
// keyboard follows the pointer.
unsigned long MoxelSession::focus() {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return 0;
    Window window = 0;
    int revert = 0;
    XGetInputFocus(dpy.get(), &window, &revert);
    return window;
}

// Gives instance and class joined by a slash, as in "moxel/Moxel", or an empty string when the
// window has no class hint. Xlib allocates the two strings separately, so each has its own owner
// here.
std::string MoxelSession::classOf(unsigned long window) {
    DisplayPtr dpy = OpenDisplay(server.display());
    if (!dpy) return "";
    x11::ErrorTrap trap(dpy.get());
    XClassHint hint{};
    if (!XGetClassHint(dpy.get(), window, &hint)) return "";
    x11::XFreeHandle<char> instance(hint.res_name), kind(hint.res_class);
    return std::string(instance ? instance.get() : "") + "/" + (kind ? kind.get() : "");
}

std::string MoxelSession::windowsShown() {
    std::string shown = "shown:";
    // The pattern "." matches a name of at least one character, so nameless windows are left out.
    for (unsigned long id : WindowIds(Xdotool(server.display(), {"search", "--onlyvisible", "--name", "."}).out)) {
        std::string name = Xdotool(server.display(), {"getwindowname", std::to_string(id)}).out;
        if (!name.empty() && name.back() == '\n') name.pop_back();
        shown += " \"" + name + "\"";
    }
    return shown;
}

// The anchors demand the whole name: a search for "moxel" passes over a window called "moxel
// notes".
std::vector<unsigned long> MoxelSession::windowsNamed(const std::string& name) {
    return WindowIds(
        Xdotool(server.display(), {"search", "--onlyvisible", "--name", "^" + Literal(name) + "$"}).out);
}

}  // namespace xtest
