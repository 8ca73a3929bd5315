/*
 * Times the floor programs from just before their spawn to their exit or to their window mapped,
 * and reads the two windowed ones' memory at rest. Runs add samples to the object's vectors, and
 * summarize turns whatever has gathered into spreads, so it belongs after the last run. Both
 * runOnce and readMemory start the windowed programs through TimeToMapped, which leaves the
 * program's handle with its caller.
 */
#include "floors.h"

#include <chrono>

#include "map_watch.h"
#include "memory.h"
#include "moxel_session.h"
#include "process.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// These must equal the titles the floor programs give their windows, as the wait for a map goes by
// title.
constexpr const char* kXlibTitle = "floor-xlib";
constexpr const char* kFltkTitle = "floor-fltk";

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

bool TimeToExit(const std::vector<std::string>& argv, double& ms, std::string& why) {
    const Clock::time_point start = Clock::now();
    xtest::Process program(argv, {}, xtest::AsADesktopStartsIt());
    if (!program.started() || !program.wait(5s)) {
        why = argv[0] + " did not start and end within 5 s";
        return false;
    }
    ms = Ms(Clock::now() - start);
    return true;
}

// Started and timed to its window mapped; left running for the caller.
std::unique_ptr<xtest::Process> TimeToMapped(MapWatch& maps, const std::string& program,
                                      const std::string& display, const std::string& title,
                                      double& ms, std::string& why) {
    // Without this, the window of an earlier run, which has the same title, could end the wait at
    // once.
    maps.forget();
    const Clock::time_point start = Clock::now();
    auto spawned =
        std::make_unique<xtest::Process>(std::vector<std::string>{program},
                                         xtest::SessionEnvironment(display), xtest::AsADesktopStartsIt());
    // The 5 s count from before the spawn. A program that did not start skips the wait but gets
    // the same message.
    const auto mapped = spawned->started() ? maps.waitFor(title, start + 5s) : std::nullopt;
    if (!mapped) {
        why = program + ": no window \"" + title + "\" mapped within 5 s";
        return nullptr;
    }
    // Taken from the MapNotify's own time, so reading the title afterwards adds nothing.
    ms = Ms(mapped->at - start);
    return spawned;
}

}  // namespace

bool FloorRuns::runOnce(MapWatch& maps, const std::string& display, bool counted,
                        std::string& why) {
    // Gathered in locals first: a failure in any of the four keeps none of them, so the four
    // vectors stay of equal length.
    double help = 0, libc = 0, xlib = 0, fltk = 0;
    if (!TimeToExit({programs_.moxel, "--help"}, help, why) ||
        !TimeToExit({programs_.libcOnly}, libc, why))
        return false;
    // The returned handle is dropped within the condition, before the FLTK program is started.
    if (!TimeToMapped(maps, programs_.xlibWindow, display, kXlibTitle, xlib, why)) return false;
    if (!TimeToMapped(maps, programs_.fltkWindow, display, kFltkTitle, fltk, why)) return false;
    if (counted) {
        help_.push_back(help);
        libc_.push_back(libc);
        xlib_.push_back(xlib);
        fltk_.push_back(fltk);
    }
    return true;
}

bool FloorRuns::readMemory(MapWatch& maps, const std::string& display, int starts,
                           std::string& why) {
    // Freshly built program files not yet on disk would otherwise count as the programs' own
    // memory.
    if (!WriteBackFileSystemOf(programs_.xlibWindow)) {
        why = "cannot write the floor programs' files back";
        return false;
    }
    for (int i = 0; i < starts; ++i) {
        for (auto [program, title, rss, dirty] :
             {std::tuple{&programs_.xlibWindow, kXlibTitle, &xlibRss_, &xlibDirty_},
              std::tuple{&programs_.fltkWindow, kFltkTitle, &fltkRss_, &fltkDirty_}}) {
            // Needed by the call but not kept: these starts are for memory alone.
            double ms = 0;
            // The handle must live until the memory has been read; it goes at the end of each
            // pass.
            auto running = TimeToMapped(maps, *program, display, title, ms, why);
            if (!running) return false;
            const auto memory = SettledMemoryOf(running->pid());
            if (!memory) {
                why = *program + ": its memory could not be read";
                return false;
            }
            rss->push_back(static_cast<double>(memory->rssKiB));
            dirty->push_back(static_cast<double>(memory->privateDirtyKiB));
        }
    }
    return true;
}

// The two drop spreads are not touched here; MeasureDrops fills them from the DropFloor.
void FloorRuns::summarize(Floors& out) const {
    out.moxelHelpExit = Summarize(help_);
    out.libcExit = Summarize(libc_);
    out.xlibMapped = Summarize(xlib_);
    out.fltkMapped = Summarize(fltk_);
    out.xlibRss = Summarize(xlibRss_);
    out.xlibDirty = Summarize(xlibDirty_);
    out.fltkRss = Summarize(fltkRss_);
    out.fltkDirty = Summarize(fltkDirty_);
}

}  // namespace bench
