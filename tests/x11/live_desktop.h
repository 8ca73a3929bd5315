// A desktop as its user runs it, for moxel to run in: more than one screen, a window manager on
// each, a settings daemon (xsettingsd) and the server's resources (xrdb), changed while moxel
// runs; and where a person looks, on any screen, read as the person sees it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "moxel_session.h"

namespace xtest {

// How moxel ends.
enum class End { Close, Terminated, Killed };

// Where a person looks: a window, or the bare root (window 0), of a screen.
struct Spot {
    std::string name;
    int screen = 0;
    unsigned long window = 0;
};

class LiveDesktop {
public:
    // On a server started with `serverArgs` besides the usual ones.
    explicit LiveDesktop(const std::vector<std::string>& serverArgs = {});
    ~LiveDesktop();
    LiveDesktop(const LiveDesktop&) = delete;
    LiveDesktop& operator=(const LiveDesktop&) = delete;

    // Empty when the desktop can be had; else what is missing.
    std::string ready() const;
    const std::string& display() const { return session.server.display(); }
    // The display's name for one screen: ":N.1".
    std::string displayOf(int screen) const;

    // A program of the desktop on `screen`, with the session's environment and `env` over it,
    // its output discarded; it is ended with the desktop.
    Process& start(std::vector<std::string> argv, int screen = 0,
                   std::vector<std::string> env = {});

    // Each is empty once it serves; else what did not come.
    std::string startOpenbox(int screen = 0);
    std::string startI3();  // with i3bar at the bottom
    // xsettingsd with the cursor theme and size given, as a desktop's settings daemon.
    std::string startSettings(const std::string& theme, int size);
    // The settings daemon told another theme and size (its file rewritten, then SIGHUP), waited
    // for until the settings' owner has them.
    std::string changeSettings(const std::string& theme, int size);
    // The lines merged into the server's resources (xrdb -merge).
    std::string mergeResources(const std::string& lines);

    // The window of that title on `screen`, waited for; none (the root) for an empty title. The
    // spot's window is 0 when none showed.
    Spot spot(const std::string& name, const std::string& title, int screen = 0);
    // What the person sees there now, the pointer moved there; nothing when it cannot be read.
    // The root is looked at in the screen's lower right corner, where no window is; a window
    // near its top left corner, where it is now.
    std::optional<CursorImage> read(const Spot& spot);
    std::optional<CursorImage> readUntil(const Spot& spot,
                                         const std::function<bool(const CursorImage&)>& wanted,
                                         std::chrono::milliseconds timeout = 10s);

    // What each spot shows, each read until something is; a spot where nothing is read is named in
    // `missing`.
    std::vector<std::optional<CursorImage>> readEach(const std::vector<Spot>& spots,
                                                     std::string& missing);
    // Each spot shows `art`, as X draws it, within the bound; else a line for each where it does
    // not, `when` first, and what it shows.
    std::string showEach(const std::vector<Spot>& spots, const cursorart::Art& art,
                         const std::string& when);
    // Each spot shows again what `before` holds for it (spots without are not looked at); else a
    // line for each where it does not.
    std::string showEachAgain(const std::vector<Spot>& spots,
                              const std::vector<std::optional<CursorImage>>& before,
                              const std::string& when);

    // moxel started, up to its icon; empty when it showed, else what did not come.
    std::string startMoxel(const std::vector<std::string>& args = {});
    std::string drop(const std::string& sample);
    // moxel ended so; empty when it ended as it should.
    std::string end(End how);

    MoxelSession session;
    std::unique_ptr<Process> moxel;
    unsigned long icon = 0;

private:
    std::string pickClose();
    std::string settingsSay(const std::string& theme, int size);  // waited for, as above  // empty when picked, else what did not come

    std::string folder_;
    std::vector<std::unique_ptr<Process>> processes_;
    Process* settings_ = nullptr;
    std::vector<std::unique_ptr<Viewer>> viewers_;
};

}  // namespace xtest
