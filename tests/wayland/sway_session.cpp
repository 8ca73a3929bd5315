/*
 * Runs a headless sway with its Xwayland, and a private bus if asked, inside a folder of its own,
 * and lets a test steer it and look at it. The constructor works in a fixed order (configuration,
 * bus, sway, Xwayland, pointer program), because the later steps use what the earlier ones set up;
 * a step that fails leaves its reason in problem_. After that, commands and window queries each
 * open a connection to socket_, grim takes the pictures, and the ArtMisses functions compare them
 * with a cursor's drawing. What takes time to appear is polled for with Await.
 */
#include "sway_session.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "json_value.h"
#include "private_bus.h"
#include "sway_ipc.h"

namespace waylandtest {

namespace fs = std::filesystem;

namespace {

constexpr unsigned kGetTree = 4;
// Both bounds are exclusive and all three channels must pass: 59,59,59 counts as black, while
// 60,0,0 is neither black nor white.
constexpr int kDark = 60, kLight = 200;  // what a screenshot's black and white are, at least

// The first match in PATH's order wins. Empty entries are skipped, an unset PATH falls back to two
// usual folders, and an empty result means not found.
std::string OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(dirs, dir, ':');)
        if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0)
            return dir + "/" + program;
    return {};
}

// What can be read of the file: a process's file in /proc fails to read once the process has gone
// (ESRCH), which the C++ library's stream buffer would throw.
std::string ReadFile(const std::string& path) {
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return bytes;
    char block[4096];
    // Files in /proc give no usable size, so this reads until a read returns 0. An interrupted
    // read is tried again; another error ends the loop and keeps the bytes read so far.
    for (ssize_t n; (n = ::read(fd, block, sizeof block)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        bytes.append(block, static_cast<size_t>(n));
    }
    ::close(fd);
    return bytes;
}

// The display of the Xwayland whose runtime folder is `runtime` (wlroots starts it through a
// child of its own that leaves it orphaned): its first argument, ":N".
std::string XwaylandOf(const std::string& runtime) {
    const std::string mark = "XDG_RUNTIME_DIR=" + runtime;
    for (const auto& entry : fs::directory_iterator("/proc")) {
        const std::string pid = entry.path().filename().string();
        // Only folders named by digits alone are processes.
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmdline = ReadFile(entry.path().string() + "/cmdline");
        // The command may be the bare name or a full path, so both "Xwayland" and
        // "/usr/bin/Xwayland" pass.
        if (!cmdline.starts_with("Xwayland") && cmdline.find("/Xwayland") == std::string::npos)
            continue;
        const std::string environment = ReadFile(entry.path().string() + "/environ");
        // Entries in environ end with a NUL. One is put in front so that the first entry can match
        // like the others, and the NUL after mark keeps a folder ending in "/run" from matching
        // one ending in "/run2".
        if ((std::string(1, '\0') + environment).find(std::string(1, '\0') + mark + '\0') ==
            std::string::npos)
            continue;
        const auto end = cmdline.find('\0');
        // Arguments are separated by NULs. In "Xwayland\0:1\0..." end is 8, the next NUL is at 11,
        // and substr(9, 2) gives ":1". A process whose first argument is no display is passed
        // over.
        if (end != std::string::npos && end + 1 < cmdline.size() && cmdline[end + 1] == ':')
            return cmdline.substr(end + 1, cmdline.find('\0', end + 1) - end - 1);
    }
    return {};
}

// Searches the tree depth first. Nodes without window_properties, as those of Wayland windows,
// cannot match themselves but their children are still searched. Floating windows hang in a list
// of their own, and the configuration makes XLogo float, so leaving out floating_nodes would miss
// it.
bool HasClass(const wayland::JsonValue& node, const std::string& windowClass) {
    if (const auto* properties = node.member("window_properties"))
        if (const auto* c = properties->member("class"); c && c->string() && *c->string() == windowClass)
            return true;
    for (const char* list : {"nodes", "floating_nodes"})
        if (const auto* children = node.member(list); children && children->array())
            for (const auto& child : *children->array())
                if (HasClass(child, windowClass)) return true;
    return false;
}

}  // namespace

// Gives the square's pixels row by row, with x and y as its top left corner. Pixels past the right
// or bottom edge become zeros, so the result has side * side * 3 bytes (6912 for a side of 48) and
// two regions of one side can be compared directly.
std::vector<unsigned char> Screenshot::region(int x, int y, int side) const {
    std::vector<unsigned char> bytes;
    for (int row = y; row < y + side; ++row)
        for (int column = x; column < x + side; ++column)
            for (int c = 0; c < 3; ++c)
                bytes.push_back(row < height && column < width
                                    ? rgb[(std::size_t(row) * width + column) * 3 + c]
                                    : 0);
    return bytes;
}

// Lays the drawing with its hot spot on x, y and counts the pixels that differ. With the hot spot
// at 5,0 and the pointer at 100,200, the cell in row 2, column 7 is looked for at 102,202.
int ArtMisses(const Screenshot& shot, const cursorart::Art& art, int x, int y) {
    int misses = 0;
    for (int row = 0; row < art.height(); ++row)
        for (int column = 0; column < art.width(); ++column) {
            const char c = art.rows[row][column];
            // Cells other than black and white are left out, since the background may show there.
            if (c != '#' && c != 'O') continue;
            const int sx = x - art.hotX + column, sy = y - art.hotY + row;
            // A cell off the picture is a miss, so a drawing cut off at an edge does not count as
            // a full match.
            if (sx < 0 || sy < 0 || sx >= shot.width || sy >= shot.height) {
                ++misses;
                continue;
            }
            const unsigned char* p = &shot.rgb[(std::size_t(sy) * shot.width + sx) * 3];
            const bool dark = p[0] < kDark && p[1] < kDark && p[2] < kDark;
            const bool light = p[0] > kLight && p[1] > kLight && p[2] > kLight;
            if (c == '#' ? !dark : !light) ++misses;
        }
    return misses;
}

// Takes the best match among the positions up to slack pixels away in both directions: a slack of
// 1 tries a 3 by 3 square, a slack of 0 the given position alone.
int ArtMissesNear(const Screenshot& shot, const cursorart::Art& art, int x, int y, int slack) {
    int fewest = ArtMisses(shot, art, x, y);
    for (int dy = -slack; dy <= slack; ++dy)
        for (int dx = -slack; dx <= slack; ++dx)
            fewest = std::min(fewest, ArtMisses(shot, art, x + dx, y + dy));
    return fewest;
}

// Names the first program not found, as the reason for skipping a test; nullopt means that all
// three are there.
std::optional<std::string> SwaySession::Missing() {
    for (const char* program : {"sway", "grim", "Xwayland"})
        if (OnPath(program).empty())
            return std::string(program) + " is not installed (Debian packages sway, grim, xwayland)";
    return std::nullopt;
}

// sway will not run as root. As root, it runs as nobody, keeping only the right to read and
// write every file (as the test's own programs, root's, do), so that it reads the themes they
// write and they reach its sockets. No user namespace: a chroot refuses them, and a fresh
// machine is often one.
namespace {
std::vector<std::string> Joined(std::vector<std::string> first, const std::vector<std::string>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

// Only the beginning of a command: the caller appends the program and its arguments after the
// "--". A capability can be ambient only if it is inheritable too, so both options are needed.
std::vector<std::string> AsSwaysUser() {
    // A change of user clears the signal a process gets when the test that started it ends:
    // asked again, or a killed test leaves its sway running.
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
            "--inh-caps=+dac_override", "--ambient-caps=+dac_override", "--pdeathsig=KILL", "--"};
}
}  // namespace

SwaySession::SwaySession(bool gsettings) : gsettings_(gsettings) {
    if (!folder_.ok()) {
        problem_ = "no folder for the session";
        return;
    }
    const std::string config = folder_.path() + "/config";
    // The stream is a temporary, so the file is written and closed at the end of the statement,
    // before the loop appends to it. "xwayland force" starts Xwayland at once instead of at the
    // first X client, which the wait for it further down relies on.
    std::ofstream(config) << "output HEADLESS-1 mode " << kOutputWidth << "x" << kOutputHeight
                          << " position 0 0\n"
                          << "seat seat0 fallback true\n"
                          << "seat seat0 xcursor_theme Adwaita 32\n"
                          << "xwayland force\n"
                          << "default_border none\n"
                          << "for_window [class=\"XLogo\"] floating enable, resize set "
                          << kXClientWidth << " " << kXClientHeight << ", move absolute position "
                          << kXClientX << " " << kXClientY << "\n";
    // sway reads the title as a regular expression: without ^ and $, a rule would also catch a
    // window whose title merely contains this one.
    for (const auto& [title, x, y] : {std::tuple(kGtkTitle, kGtkX, kGtkY), std::tuple(kEarlyQtTitle, kEarlyQtX, kEarlyQtY),
          std::tuple(kQtTitle, kQtX, kQtY)})
        std::ofstream(config, std::ios::app)
            << "for_window [title=\"^" << title << "$\"] floating enable, border none, resize set "
            << kClientSide << " " << kClientSide << ", move absolute position " << x << " " << y
            << "\n";
    // The bus comes before sway, whose environment carries its address. On failure startBus() has
    // already filled problem_.
    if (gsettings_ && !startBus()) return;
    std::vector<std::string> argv;
    if (::geteuid() == 0) argv = AsSwaysUser();
    for (const char* arg : {"sway", "-c"}) argv.push_back(arg);
    argv.push_back(config);
    // The headless backend and the pixman renderer let sway run without a screen, input devices or
    // a graphics card.
    sway_ = std::make_unique<xtest::Process>(
        argv,
        Joined(folder_.environment(), {"WLR_BACKENDS=headless",
                                 "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman",
                                 "WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK", "XCURSOR_THEME",
                                 "XCURSOR_SIZE", "DBUS_SESSION_BUS_ADDRESS=" + busAddress(), "NO_AT_BRIDGE=1",
                                 "XDG_DATA_DIRS=" + dataDirs()}),
        xtest::ProcessOptions{.output = xtest::Output::Combined});
    // Also ends when sway has exited, to save waiting out the bound, so a true result alone does
    // not mean success and running() is asked again below.
    const bool up = Await([&] {
        if (!sway_->running()) return true;
        for (const auto& entry : fs::directory_iterator(folder_.runtime())) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with("sway-ipc.") && socket_.empty()) socket_ = entry.path().string();
            // The socket has a lock file beside it, such as wayland-1.lock next to wayland-1,
            // which is no display.
            if (name.starts_with("wayland-") && !name.ends_with(".lock") && waylandDisplay_.empty())
                waylandDisplay_ = name;
        }
        // A socket's file can exist before anything answers on it, hence the trial connection.
        return !socket_.empty() && !waylandDisplay_.empty() && wayland::SwayIpc::Connect(socket_);
    });
    if (!up || !sway_->running()) {
        problem_ = "sway did not start: " + sway_->output();
        return;
    }
    // The process can be seen before its socket exists, so both are awaited; display ":1" has the
    // socket /tmp/.X11-unix/X1.
    const bool xwayland = Await([&] {
        xDisplay_ = XwaylandOf(folder_.runtime());
        const std::string socket = "/tmp/.X11-unix/X" + (xDisplay_.empty() ? "" : xDisplay_.substr(1));
        return !xDisplay_.empty() && fs::exists(socket);
    });
    if (!xwayland) {
        problem_ = "sway started no Xwayland within the bound: " + sway_->output();
        return;
    }
    // Xwayland lets in its own user alone: as root, the test's programs are let in by that user.
    if (::geteuid() == 0) {
        std::vector<std::string> xhost = AsSwaysUser();
        for (const char* arg : {"xhost", "+si:localuser:root"}) xhost.push_back(arg);
        xtest::Process allow(xhost, {"DISPLAY=" + xDisplay_}, xtest::ProcessOptions{.output = xtest::Output::Combined});
        if (allow.wait(std::chrono::milliseconds(kBound)) != 0) {
            problem_ = "Xwayland did not let root in: " + allow.output();
            return;
        }
    }
    pointer_ = std::make_unique<xtest::Process>(
        std::vector<std::string>{VIRTUAL_POINTER},
        std::vector<std::string>{"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + folder_.runtime()},
        xtest::ProcessOptions{.output = xtest::Output::Separate});
    // As with sway, an early exit ends the wait and is told apart from "ready" by the second
    // running().
    if (!Await([&] { return !pointer_->running() || pointer_->output().find("ready") != std::string::npos; }) ||
        !pointer_->running())
        problem_ = "no virtual pointer: " + pointer_->errorOutput();
}

// The order goes from user to used: the pointer program is a client of sway, and sway was given
// the bus's address. sway_ is null if the constructor stopped before starting it. The folder goes
// only after this body, when the members are destroyed.
SwaySession::~SwaySession() {
    pointer_.reset();
    if (sway_) {
        sway_->signal(SIGTERM);
        if (!sway_->wait(std::chrono::milliseconds(kBound))) ADD_FAILURE() << "sway did not end";
    }
    // With the bus goes the dconf it started.
    bus_.reset();
}

// GNOME's schema is found in the system's data folders; without them, there is none.
std::string SwaySession::dataDirs() const {
    // sway and the programs given environment() get the same value, so they agree on whether the
    // schema exists.
    return gsettings_ ? "/usr/local/share:/usr/share" : folder_.home() + "/.local/share";
}

bool SwaySession::startBus() {
    bus_ = std::make_unique<PrivateBus>(folder_.path(), folder_.runtime(), folder_.home());
    problem_ = bus_->problem();
    return problem_.empty();
}

// Runs the program as the test's own child, with env appended to environment(). Unlike with
// launch(), a variable that sway has changed since its start does not reach it.
std::unique_ptr<xtest::Process> SwaySession::start(std::vector<std::string> argv,
                                                   std::vector<std::string> env) {
    std::vector<std::string> all = environment();
    all.insert(all.end(), env.begin(), env.end());
    return std::make_unique<xtest::Process>(std::move(argv), std::move(all));
}

// An empty result can mean that nothing is set or that the dump failed; the failure is reported to
// the test as well.
std::string SwaySession::dconfDump() {
    auto dconf = start({"dconf", "dump", "/"});
    if (dconf->wait(std::chrono::milliseconds(kBound)) != 0) {
        ADD_FAILURE() << "dconf dump failed: " << dconf->output();
        return {};
    }
    return dconf->output();
}

// The program inherits sway's environment of that moment. Success says only that sway took the
// line, so a caller still has to wait for the window.
void SwaySession::launch(const std::string& line) { command("exec " + line); }

// Searches the raw JSON text and so depends on sway's spacing after "name":. The closing quote
// makes the title match whole; one with characters that JSON escapes would not be found.
bool SwaySession::awaitTitle(const std::string& title) {
    return Await([&] {
        auto ipc = wayland::SwayIpc::Connect(socket_);
        const auto tree = ipc ? ipc->ask(kGetTree, "") : std::nullopt;
        return tree && tree->find("\"name\": \"" + title + "\"") != std::string::npos;
    });
}

// Usable once the constructor has found both displays and the socket. The cursor theme and size
// repeat the seat's line in the configuration and have to change with it.
std::vector<std::string> SwaySession::environment() const {
    return Joined(folder_.environment(), {"DBUS_SESSION_BUS_ADDRESS=" + busAddress(), "NO_AT_BRIDGE=1", "GDK_BACKEND", "QT_QPA_PLATFORM","WAYLAND_DISPLAY=" + waylandDisplay_, "DISPLAY=" + xDisplay_, "SWAYSOCK=" + socket_,
            "XCURSOR_THEME=Adwaita", "XCURSOR_SIZE=32", "XAUTHORITY", "XDG_DATA_DIRS=" + dataDirs(),
            "GSETTINGS_SCHEMA_DIR", "GSETTINGS_BACKEND"});
}

// Reports a refusal as a test failure itself, which is why launch() and pointerAt() can ignore the
// result.
bool SwaySession::command(const std::string& text) {
    auto ipc = wayland::SwayIpc::Connect(socket_);
    const auto answer = ipc ? ipc->ask(wayland::kRunCommand, text) : std::nullopt;
    if (!answer || answer->find("\"success\": true") == std::string::npos) {
        ADD_FAILURE() << "sway did not take \"" << text << "\": " << answer.value_or("no answer");
        return false;
    }
    return true;
}

// The position is kept for around() and for callers that compare pictures at the pointer. The
// output lies at 0,0, so these coordinates are also the screenshot's pixels.
void SwaySession::pointerAt(int x, int y) {
    pointerX_ = x;
    pointerY_ = y;
    command("seat - cursor set " + std::to_string(x) + " " + std::to_string(y));
}

// The pixels by the pointer as text art: black '#', white 'O', anything else '.'.
std::string SwaySession::around(const Screenshot& shot) const {
    std::string text;
    // Covers 36 rows of 46 columns, more to the right and below, where an arrow extends from its
    // tip. Places off the picture become spaces, which keeps the rows aligned.
    for (int y = pointerY_ - 2; y < pointerY_ + 34; ++y) {
        for (int x = pointerX_ - 12; x < pointerX_ + 34; ++x) {
            if (x < 0 || y < 0 || x >= shot.width || y >= shot.height) {
                text += ' ';
                continue;
            }
            const unsigned char* p = &shot.rgb[(std::size_t(y) * shot.width + x) * 3];
            text += p[0] < kDark && p[1] < kDark && p[2] < kDark       ? '#'
                    : p[0] > kLight && p[1] > kLight && p[2] > kLight ? 'O'
                                                                       : '.';
        }
        text += '\n';
    }
    return text;
}

Screenshot SwaySession::screenshot() {
    const std::string path = folder_.path() + "/shot.ppm";
    // Without this, an earlier picture could be read as the new one.
    fs::remove(path);
    xtest::Process grim({"grim", "-t", "ppm", path},
                        {"WAYLAND_DISPLAY=" + waylandDisplay_, "XDG_RUNTIME_DIR=" + folder_.runtime()});
    Screenshot shot;
    if (grim.wait(std::chrono::milliseconds(kBound)) != 0) {
        ADD_FAILURE() << "grim took no screenshot: " << grim.output();
        return shot;
    }
    const std::string bytes = ReadFile(path);
    std::istringstream in(bytes);
    std::string magic;
    int depth = 0;
    in >> magic >> shot.width >> shot.height >> depth;
    // Exactly one whitespace byte ends a PPM header. Skipping more could swallow pixels whose
    // values look like whitespace.
    in.get();
    // A depth of 255 means one byte per channel, which the index arithmetic in region() and
    // ArtMisses() counts on.
    if (magic != "P6" || depth != 255) {
        ADD_FAILURE() << "grim's screenshot is no PPM";
        return {};
    }
    // For the header "P6\n640 480\n255\n" the pixels start at byte 15, and 640 * 480 * 3 = 921600
    // bytes must follow.
    const auto start = static_cast<std::size_t>(in.tellg());
    shot.rgb.assign(bytes.begin() + static_cast<long>(start), bytes.end());
    if (shot.rgb.size() != std::size_t(shot.width) * shot.height * 3) {
        ADD_FAILURE() << "grim's screenshot is cut short";
        return {};
    }
    return shot;
}

std::string SwaySession::launchedVariable(const std::string& name) {
    // Each call has a file name of its own, so an earlier answer is never taken for this one. The
    // program writes to a ".new" file and renames it, so once path exists it is complete.
    const std::string path = folder_.path() + "/launched-" + std::to_string(++launched_);
    // sway's exec runs its line through sh.
    if (!command("exec env > " + path + ".new && mv " + path + ".new " + path)) return {};
    if (!Await([&] { return fs::exists(path); })) {
        ADD_FAILURE() << "a program sway started did not write its environment";
        return {};
    }
    std::istringstream lines(ReadFile(path));
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
    return {};
}

// Finds X windows by class, where awaitTitle() goes by title. No connection, no answer or
// unreadable JSON counts as not yet there, and the next poll asks again.
bool SwaySession::awaitWindow(const std::string& windowClass) {
    return Await([&] {
        auto ipc = wayland::SwayIpc::Connect(socket_);
        const auto tree = ipc ? ipc->ask(kGetTree, "") : std::nullopt;
        const auto parsed = tree ? wayland::ParseJson(*tree) : std::nullopt;
        return parsed && HasClass(*parsed, windowClass);
    });
}

}  // namespace waylandtest
