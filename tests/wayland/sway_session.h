// A sway 1.7 session of the test's own: headless (pixman, no input devices), one output, Xwayland
// started with it, and a virtual pointer so that there is a cursor to see; its own home, runtime
// folder and state, none of the user's. sway refuses to run as root: run by root, it runs as
// nobody, keeping the right to read and write every file. Screenshots (grim) show its cursor, which headless
// draws in software.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "cursorart.h"
#include "moxel_session.h"
#include "private_bus.h"
#include "process.h"
#include "session_folder.h"

namespace waylandtest {

inline constexpr int kOutputWidth = 640, kOutputHeight = 480;
// Where the test's X client is put, floating, by the session's configuration.
inline constexpr int kXClientX = 320, kXClientY = 0, kXClientWidth = 320, kXClientHeight = 240;
// And the test's Wayland clients, by their titles: a GTK 3 window at the top left, a Qt 5 one at
// the bottom left and another at the bottom right.
inline constexpr const char* kGtkTitle = "moxel-gtk";
inline constexpr const char* kEarlyQtTitle = "moxel-qt-early";
inline constexpr const char* kQtTitle = "moxel-qt";
inline constexpr int kGtkX = 0, kGtkY = 0, kEarlyQtX = 0, kEarlyQtY = 240, kQtX = 320, kQtY = 240,
                     kClientSide = 200;
inline constexpr std::chrono::seconds kBound{30};

// Until the condition holds, within the sessions' bound; true when it held.
template <typename Condition>
bool Await(Condition condition) {
    return xtest::Eventually(std::move(condition), kBound);
}

struct Screenshot {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    // The square of `side` pixels from (x, y), as bytes, for comparing.
    std::vector<unsigned char> region(int x, int y, int side) const;
};

// How far `art` (its hot spot at the pointer's x, y) shows: the number of its black and white
// pixels the screenshot does not show as such (0: all of them).
int ArtMisses(const Screenshot& shot, const cursorart::Art& art, int x, int y);
// The same, at the best of the places up to `slack` pixels off in each direction.
int ArtMissesNear(const Screenshot& shot, const cursorart::Art& art, int x, int y, int slack);

class SwaySession {
public:
    // The reason the session is not there, for a skip, when sway or grim is not installed.
    static std::optional<std::string> Missing();

    // With `gsettings`, the session has GNOME's schema and a private session bus that may start
    // dconf alone, whose settings live in the session's home.
    explicit SwaySession(bool gsettings = false);
    ~SwaySession();

    // Empty when the session runs: otherwise what did not come.
    const std::string& problem() const { return problem_; }
    const std::string& home() const { return folder_.home(); }
    const std::string& xDisplay() const { return xDisplay_; }
    // The variables a program of this session has (as sway gives what it starts), for moxel:
    // the theme and size sway exports, its socket, the displays, the private folders.
    std::vector<std::string> environment() const;

    // A sway command; false, with ADD_FAILURE, when sway refused it.
    bool command(const std::string& text);
    void pointerAt(int x, int y);
    int pointerX() const { return pointerX_; }
    int pointerY() const { return pointerY_; }
    Screenshot screenshot();
    // Waits until the screenshot at (x, y) passes `shows`; false when it did not within the
    // bound, the test failed saying `what`.
    // `prepare`, if any, is done before each screenshot (the pointer brought in anew, say).
    template <typename Condition>
    bool awaitShot(const std::string& what, Condition shows, std::function<void()> prepare = {});
    // A program of the session, started by the test, with the session's environment.
    std::unique_ptr<xtest::Process> start(std::vector<std::string> argv,
                                          std::vector<std::string> env = {});
    // What `dconf dump /` prints: every setting the session's dconf holds.
    std::string dconfDump();
    // A program started through sway (`exec`), as a launcher or a key binding starts one.
    void launch(const std::string& line);
    // What a program sway starts now is given for `name`; empty when unset.
    std::string launchedVariable(const std::string& name);
    // A window whose class is `windowClass` is mapped.
    bool awaitWindow(const std::string& windowClass);
    // A window titled `title` is mapped.
    bool awaitTitle(const std::string& title);

private:
    bool startBus();
    std::string dataDirs() const;
    bool gsettings_;
    // Declared before the programs of the session, so that it outlives them.
    SessionFolder folder_{"moxel-sway"};
    std::string busAddress() const { return bus_ ? bus_->address() : std::string(); }
    std::unique_ptr<PrivateBus> bus_;
    std::string socket_, waylandDisplay_, xDisplay_, problem_;
    std::string around(const Screenshot& shot) const;
    std::unique_ptr<xtest::Process> sway_, pointer_;
    int pointerX_ = 0, pointerY_ = 0;
    int launched_ = 0;
};

template <typename Condition>
bool SwaySession::awaitShot(const std::string& what, Condition shows, std::function<void()> prepare) {
    const auto deadline = std::chrono::steady_clock::now() + kBound;
    for (;;) {
        if (prepare) prepare();
        const Screenshot shot = screenshot();
        if (shows(shot)) return true;
        if (std::chrono::steady_clock::now() > deadline) {
            ADD_FAILURE() << "within " << kBound.count() << " s, the screen never showed " << what
                          << "; it showed, by the pointer:\n" << around(shot);
            return false;
        }
    }
}

}  // namespace waylandtest
