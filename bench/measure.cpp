/*
 * Drives moxel and xsetroot on the Desk's private server and turns the samples into the Results.
 * The Desk must be made first: it reads the arrow as it was before any moxel, and EndMoxel holds
 * every later ending against that. Each moxel measurement starts its own moxel, finds its icon
 * through the map watch, aims a drag source at that icon and ends the moxel again, so the next one
 * begins with the arrow restored. Failures come back as false or nothing, with the reason in
 * `why`.
 */
#include "measure.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <thread>

#include <X11/Xlib.h>
#include <poll.h>

#include "drag_source.h"
#include "idle_clients.h"
#include "memory.h"
#include "moxel_session.h"
#include "request_names.h"
#include "process.h"
#include "timed_drop.h"
#include "xdnd_source.h"
#include "x_proxy.h"
#include "xsetroot_files.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// Used in turn, by drops and by xsetroot's runs alike, so that each run asks for another cursor
// than the one before.
const char* const kSamples[] = {"crosshair", "hand"};
constexpr int kMemoryStarts = 5;
constexpr int kCountedDrops = 8;         // through the proxy, half of them with the hover
constexpr auto kBetweenDrops = 20ms;     // for what moxel does after a change
constexpr auto kBetweenCounted = 100ms;  // all that a drop caused is counted before the next
constexpr int kUriCounts[] = {1, 10, 1000, 10000};
// Must ascend: MeasureDrops connects only the difference to the count before.
constexpr int kClientCounts[] = {3, 50, 200};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// `count` URIs, the sample's cursor file last: the one that counts. The others name files that
// are not there, with a space in each name, as a file manager would encode it.
std::string DropList(int count, const std::string& sample) {
    // For a count of 10, nine names of missing files and then the sample; for a count of 1, the
    // sample alone.
    std::vector<std::string> uris;
    for (int i = 0; i + 1 < count; ++i)
        uris.push_back(
            xtest::FileUri(xtest::SamplePath("not dropped " + std::to_string(i) + ".cur")));
    uris.push_back(xtest::FileUri(xtest::SamplePath(sample + ".cur")));
    return UriList(uris);
}

// Owns the running moxel, so this must outlive every use of `icon`, the window that drops are
// aimed at.
struct Started {
    std::unique_ptr<xtest::Process> moxel;
    Window icon = None;
    double ms = 0;
};

// A moxel that reaches the server at `display`, timed from its spawn to its icon mapped.
std::optional<Started> StartMoxel(Desk& desk, const std::string& display, std::string& why) {
    // The icon has the same title at every start, so maps told of an earlier one must not answer
    // this wait.
    desk.maps->forget();
    const std::vector<std::string> env = xtest::SessionEnvironment(display);
    const Clock::time_point start = Clock::now();
    // In a process group of its own, which its guardian shares however it is started.
    auto moxel = std::make_unique<xtest::Process>(std::vector<std::string>{MOXEL_X11}, env,
                                                  xtest::AsADesktopStartsIt(true));
    if (!moxel->started()) {
        why = "moxel could not be started";
        return std::nullopt;
    }
    // The deadline runs from before the spawn, so a slow spawn uses up part of the 15 s.
    const auto mapped = desk.maps->waitFor(xtest::kTitle, start + 15s);
    if (!mapped) {
        why = "moxel's icon was not mapped within 15 s";
        return std::nullopt;
    }
    return Started{std::move(moxel), mapped->window, Ms(mapped->at - start)};
}

// Ends it as `kill` does; the probe must then see the arrow it saw before any moxel ran.
bool EndMoxel(Desk& desk, xtest::Process& moxel, std::string& why) {
    moxel.signal(SIGTERM);
    if (!moxel.wait(10s)) {
        why = "moxel did not end within 10 s of SIGTERM";
        return false;
    }
    const auto deadline = Clock::now() + 3s;
    std::optional<xtest::Probe::Shown> shown;
    // The restored arrow may reach the probe a little after the process has ended, so it is looked
    // at again every 5 ms for up to 3 s. Without `original` no look can succeed.
    while (Clock::now() < deadline) {
        desk.probe->pointAtWindow();
        shown = desk.probe->shown();
        if (shown && desk.original && shown->image == *desk.original) return true;
        std::this_thread::sleep_for(5ms);
    }
    why = "the arrow was not put back after SIGTERM; the probe sees " +
          xtest::Describe(shown ? std::optional(shown->image) : std::nullopt);
    return false;
}

// One drop of the next sample in a list of `uris`.
std::optional<DropTimes> Drop(Desk& desk, DragSource& source, int uris,
                              std::chrono::milliseconds hover, std::string& why) {
    // Each drop is of the other sample, so that every one changes the arrow.
    const std::string sample = kSamples[desk.drops++ % 2];
    const auto t =
        TimeDrop(source, *desk.probe, DropList(uris, sample), xtest::SampleArt(sample), hover, why);
    // Puts the list's length before the reason, since callers drop lists of 1 to 10000 URIs
    // through here.
    if (!t) why = "a drop of " + std::to_string(uris) + " URIs: " + why;
    return t;
}

// `enter` and `drop` hold one entry for each counted drop, in the same order.
struct Series {
    std::vector<double> enter, drop;
    int early = 0;  // drops whose data was asked for before XdndDrop
};

// `count` drops after one that is not counted; after each, one run of the stand-in's if given.
bool DropSeries(Desk& desk, DragSource& source, int uris, std::chrono::milliseconds hover,
                int count, Series& s, std::string& why, DropFloor* dropFloor = nullptr) {
    // One pass more than `count`: with 31, pass 0 goes uncounted and passes 1 to 31 are kept.
    for (int i = 0; i <= count; ++i) {
        const auto t = Drop(desk, source, uris, hover, why);
        if (!t) return false;
        if (i > 0) {
            s.enter.push_back(t->enterMs);
            s.drop.push_back(t->dropMs);
            // A bool added as 0 or 1.
            s.early += t->dataBeforeDrop;
        }
        std::this_thread::sleep_for(kBetweenDrops);
        if (dropFloor && !dropFloor->runOnce(i > 0, why)) return false;
    }
    return true;
}

// The source connects to the server itself, even when moxel runs behind the counting proxy, so its
// own requests are not among those counted.
std::optional<DragSource> SourceFor(Desk& desk, Window icon, std::string& why) {
    DragSource source(desk.server.display(), icon);
    if (!source.ok()) {
        why = "the drag source: " + source.error();
        return std::nullopt;
    }
    return source;
}

// The server hands out an extension's major opcode at run time, so it has to be asked for. A
// connection of its own serves for the question and closes on return; -1 means no connection or no
// XFIXES.
int XFixesOpcode(const std::string& display) {
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    int major = -1, event = 0, error = 0;
    if (!dpy || !XQueryExtension(dpy.get(), "XFIXES", &major, &event, &error)) return -1;
    return major;
}

}  // namespace

// Stops at the first part that fails and leaves the reason in `error`; an empty `error` means the
// desk can be used. The parts after a failure stay unset, so a caller must check before measuring.
Desk::Desk() {
    if (!server.ok()) {
        error = "no X server: " + server.error();
        return;
    }
    probe = std::make_unique<xtest::Probe>(server.display());
    maps = std::make_unique<MapWatch>(server.display());
    if (!probe->ok() || !probe->watchChanges()) {
        error = "no probe: " + probe->error();
        return;
    }
    if (!maps->ok()) {
        error = "no watch of the windows mapped";
        return;
    }
    // Read while no moxel has run yet. Read any later, it could be moxel's own arrow, and EndMoxel
    // would then wait for the wrong picture.
    if (auto shown = probe->shown()) original = shown->image;
    if (!original) error = "the probe cannot read the arrow";
}

// Starts and ends moxel `runs` + 1 times, the first uncounted. The first few counted starts also
// give the memory figures, and the floors run between moxels, so that both meet the machine in the
// same state.
bool MeasureStarts(Desk& desk, Results& r, std::string& why, FloorRuns* floors) {
    std::vector<double> ms, rss, dirty, guardianRss, guardianDirty;
    // Set true and then and-ed with each memory start: one moxel without the library mapped is
    // enough to make it false.
    r.fltkShared = r.stdcxxShared = true;
    for (int i = 0; i <= r.runs; ++i) {
        auto started = StartMoxel(desk, desk.server.display(), why);
        if (!started) return false;
        if (i > 0) ms.push_back(started->ms);
        // Passes 1 to 5 only. The start has been timed by now, so the drop made here cannot
        // disturb it; the memory is read after one drop, not from a moxel that has done nothing
        // yet.
        if (i > 0 && i <= kMemoryStarts) {
            auto source = SourceFor(desk, started->icon, why);
            if (!source || !Drop(desk, *source, 1, 0ms, why)) return false;
            const pid_t pid = started->moxel->pid();
            const auto memory = SettledMemoryOf(pid);
            // The guardian is moxel's helper, whatever its name; none makes its figures missing.
            std::optional<Memory> guardian;
            // The helpers' figures are added up. One that cannot be read is passed over, and
            // `guardian` stays empty if none could be.
            for (const pid_t child : Helpers(pid)) {
                const auto m = SettledMemoryOf(child);
                if (!m) continue;
                if (!guardian) guardian = Memory{0, 0};
                guardian->rssKiB += m->rssKiB;
                guardian->privateDirtyKiB += m->privateDirtyKiB;
            }
            if (!memory) {
                why = "moxel's memory could not be read";
                return false;
            }
            // These two vectors can therefore end up shorter than moxel's own.
            if (guardian) {
                guardianRss.push_back(static_cast<double>(guardian->rssKiB));
                guardianDirty.push_back(static_cast<double>(guardian->privateDirtyKiB));
            }
            rss.push_back(static_cast<double>(memory->rssKiB));
            dirty.push_back(static_cast<double>(memory->privateDirtyKiB));
            r.fltkShared = r.fltkShared && Maps(pid, "libfltk");
            r.stdcxxShared = r.stdcxxShared && Maps(pid, "libstdc++");
        }
        // Must come before the floors: their times and the next start are to be taken with no
        // moxel running and the arrow put back.
        if (!EndMoxel(desk, *started->moxel, why)) return false;
        if (floors && !floors->runOnce(*desk.maps, desk.server.display(), i > 0, why))
            return false;
    }
    // Done once, after the last moxel has ended.
    if (floors) {
        if (!floors->readMemory(*desk.maps, desk.server.display(), kMemoryStarts, why)) return false;
        floors->summarize(r.floors);
    }
    r.startToMapped = Summarize(ms);
    r.memoryStarts = kMemoryStarts;
    r.moxelRss = Summarize(rss);
    r.moxelDirty = Summarize(dirty);
    r.guardianRss = Summarize(guardianRss);
    r.guardianDirty = Summarize(guardianDirty);
    return true;
}

// One moxel serves all the drops here: first the two plain series, then the lists of growing
// length, then the growing number of other clients. It is ended last, which also checks that the
// arrow comes back after all of them.
bool MeasureDrops(Desk& desk, Results& r, std::string& why, DropFloor* dropFloor) {
    auto started = StartMoxel(desk, desk.server.display(), why);
    if (!started) return false;
    auto source = SourceFor(desk, started->icon, why);
    if (!source) return false;
    const std::chrono::milliseconds hover(r.hoverMs);

    Series quick, hovered;
    if (!DropSeries(desk, *source, 1, 0ms, r.runs, quick, why) ||
        !DropSeries(desk, *source, 1, hover, r.runs, hovered, why, dropFloor))
        return false;
    if (dropFloor) dropFloor->summarize(r.floors.dropOneCursor, r.floors.dropFiveCursors);
    r.enterToArrow = Summarize(quick.enter);
    r.dropToArrow = Summarize(hovered.drop);
    r.hoverDrops = r.runs;
    // Out of `hoverDrops`: the hovered drops whose data moxel had asked for before XdndDrop came.
    r.prefetched = hovered.early;

    // The counts taken in turn, so that a busy moment of the machine falls on all of them alike.
    std::vector<Series> quickBy(std::size(kUriCounts)), hoveredBy(std::size(kUriCounts));
    for (int i = 0; i <= r.runs; ++i)
        for (std::size_t k = 0; k < std::size(kUriCounts); ++k) {
            // Each length is dropped twice in a row, without the hover and then with it, and each
            // kind goes to its own series.
            for (auto [hoverOf, series] : {std::pair{0ms, &quickBy[k]}, {hover, &hoveredBy[k]}}) {
                const auto t = Drop(desk, *source, kUriCounts[k], hoverOf, why);
                if (!t) return false;
                // The first of each is not counted.
                if (i > 0) {
                    series->enter.push_back(t->enterMs);
                    series->drop.push_back(t->dropMs);
                }
                std::this_thread::sleep_for(kBetweenDrops);
            }
        }
    for (std::size_t k = 0; k < std::size(kUriCounts); ++k)
        r.byUris.push_back(
            {kUriCounts[k], Summarize(quickBy[k].enter), Summarize(hoveredBy[k].drop)});

    // A third of the runs, but at least 11: 31 runs give 31 / 3 = 10 and so 11, while 60 give 20.
    const int fewer = std::max(11, r.runs / 3);
    std::vector<std::unique_ptr<IdleClients>> others;
    int connected = 0;
    for (int clients : kClientCounts) {
        // The groups made before stay connected in `others`, so this adds 3, then 47, then 150
        // clients to reach 3, 50 and 200.
        others.push_back(std::make_unique<IdleClients>(desk.server.display(), clients - connected));
        connected = clients;
        if (!others.back()->ok()) {
            why = "cannot connect " + std::to_string(clients) + " other clients";
            return false;
        }
        Series q;
        if (!DropSeries(desk, *source, 1, 0ms, fewer, q, why)) return false;
        r.byClients.push_back({clients, Summarize(q.enter)});
    }
    // The idle clients go before moxel is ended, so putting the arrow back does not have to reach
    // them.
    others.clear();
    return EndMoxel(desk, *started->moxel, why);
}

// Runs moxel through a proxy that counts its requests connection by connection. What has been
// counted when the icon is mapped is the start's cost; after that, the counts before and after
// each drop are subtracted. A connection is put down as an arrow connection or another one afresh
// for every drop, by what it did in it.
bool CountRoundTrips(Desk& desk, Results& r, std::string& why) {
    CountingProxy proxy(desk.server.display(), XFixesOpcode(desk.server.display()));
    if (!proxy.ok()) {
        why = "the counting proxy: " + proxy.error();
        return false;
    }
    auto started = StartMoxel(desk, proxy.display(), why);
    if (!started) return false;
    const RequestNames names(desk.server.display());
    std::map<int, double> startBy, arrowBy;
    // Read before any drop, so that these totals hold the start alone.
    for (const auto& c : proxy.counts()) {
        r.startRoundTrips += c.roundTrips;
        ++r.startConnections;
        for (const auto& [key, n] : c.roundTripsBy) startBy[key] += static_cast<double>(n);
    }
    auto source = SourceFor(desk, started->icon, why);
    if (!source) return false;
    // The first drop after the start is not counted, as it is not timed.
    if (!Drop(desk, *source, 1, 0ms, why)) return false;
    // Lets what the uncounted drop caused come to an end, so that it does not show up in the first
    // difference.
    std::this_thread::sleep_for(kBetweenCounted);

    std::vector<double> arrow, requests, other;
    int opened = 0;
    for (int i = 0; i < kCountedDrops; ++i) {
        // The proxy's counts run on from the start, so a copy by connection is needed to tell this
        // drop's share.
        std::map<int, CountingProxy::Counts> before;
        for (const auto& c : proxy.counts()) before[c.connection] = c;
        // Drops 1, 3, 5 and 7 hover, the other four do not.
        const auto hover = i % 2 ? std::chrono::milliseconds(r.hoverMs) : 0ms;
        if (!Drop(desk, *source, 1, hover, why)) return false;
        std::this_thread::sleep_for(kBetweenCounted);
        double arrowTrips = 0, arrowRequests = 0, otherTrips = 0;
        // A connection that changed other clients' cursors during the drop is an arrow connection.
        for (const auto& after : proxy.counts()) {
            const auto was = before.find(after.connection);
            // A connection opened during the drop has no earlier counts and is measured from zero.
            const CountingProxy::Counts b =
                was != before.end() ? was->second : CountingProxy::Counts{};
            const double trips = static_cast<double>(after.roundTrips - b.roundTrips);
            if (after.cursorChanges > b.cursorChanges) {
                arrowTrips += trips;
                arrowRequests += static_cast<double>(after.requests - b.requests);
                r.arrowErrors += after.errors - b.errors;
                // Adds 1 for an arrow connection that was not there before the drop.
                opened += was == before.end();
                for (const auto& [key, n] : after.roundTripsBy) {
                    const auto old = b.roundTripsBy.find(key);
                    const std::uint64_t then = old != b.roundTripsBy.end() ? old->second : 0;
                    // Divided as it is added, which makes the sum a mean per drop: 2 round trips
                    // of one kind in each of 8 drops add 2 / 8 eight times and give 2.
                    if (n > then) arrowBy[key] += static_cast<double>(n - then) / kCountedDrops;
                }
            } else {
                otherTrips += trips;
            }
        }
        arrow.push_back(arrowTrips);
        requests.push_back(arrowRequests);
        other.push_back(otherTrips);
    }
    r.countedDrops = kCountedDrops;
    r.arrowRoundTrips = Summarize(arrow);
    // There is one entry per counted drop, so the range is not empty here.
    r.arrowRoundTripsMax = *std::max_element(arrow.begin(), arrow.end());
    r.arrowRequests = Summarize(requests);
    r.otherRoundTrips = Summarize(other);
    r.arrowConnectionsOpened = static_cast<double>(opened) / kCountedDrops;
    // The sums are kept by number and turned into names only now, once for each kind of request.
    for (const auto& [key, n] : arrowBy) r.arrowRoundTripsBy.emplace_back(names(key), n);
    for (const auto& [key, n] : startBy) r.startRoundTripsBy.emplace_back(names(key), n);
    return EndMoxel(desk, *started->moxel, why);
}

// Times xsetroot from its spawn to its exit and to the probe being told of the root's new cursor,
// then runs it again for its memory, so that reading memory does not weigh on the times. The
// bitmaps in `dir` are what the commands load, so the directory must last through both loops.
bool MeasureXsetroot(Desk& desk, Results& r, std::string& why) {
    TempDir dir;
    if (dir.path.empty()) {
        why = "cannot make a directory for xsetroot's bitmaps";
        return false;
    }
    const std::string& display = desk.server.display();
    const std::vector<std::string> commands[] = {XsetrootCommand(display, dir, kSamples[0]),
                                                 XsetrootCommand(display, dir, kSamples[1])};
    std::vector<double> exit, notified;
    for (int i = 0; i <= r.runs; ++i) {
        // xsetroot changes the root's cursor, so the pointer has to be over the root for the probe
        // to see it. Done before the clock starts.
        desk.probe->pointAtRoot();
        if (!desk.probe->ok()) {
            why = desk.probe->error();
            return false;
        }
        const Clock::time_point start = Clock::now();
        xtest::Process xsetroot(commands[i % 2], {}, xtest::AsADesktopStartsIt());
        if (!xsetroot.started() || xsetroot.endFd() < 0) {
            why = "xsetroot could not be started";
            return false;
        }
        std::optional<Clock::time_point> ended;
        const auto deadline = start + 10s;
        // Until it has ended, and the root's change is told or 50 ms have passed since.
        while (Clock::now() < deadline &&
               (!ended || (!desk.probe->notified() && Clock::now() < *ended + 50ms))) {
            // Made anew on each pass with `revents` at zero, so a poll that a signal interrupts
            // reads as nothing ready.
            pollfd fds[] = {{xsetroot.endFd(), POLLIN, 0}, {desk.probe->fd(), POLLIN, 0}};
            // No wait when the probe already has something pending, as its socket need not be
            // readable then. Once xsetroot has ended, 5 ms steps keep the 50 ms limit close;
            // before that, up to 1 s.
            const int wait = desk.probe->pending() ? 0 : ended ? 5 : 1000;
            if (::poll(fds, 2, wait) < 0 && errno != EINTR) break;
            // One time for both events, taken right after the poll, so that handling the probe's
            // events is not counted in either.
            const Clock::time_point now = Clock::now();
            if (!ended && (fds[0].revents & POLLIN)) ended = now;
            desk.probe->handle(now);
        }
        // The end has normally been seen by now; this is to collect the exit status, and anything
        // but 0 fails the measurement.
        const auto status = xsetroot.wait(1s);
        if (!ended || status != 0) {
            why = "xsetroot failed";
            return false;
        }
        if (i == 0) continue;
        exit.push_back(Ms(*ended - start));
        // A run in which the probe was told nothing adds no time, so the number that did is
        // recorded beside the spread.
        if (auto at = desk.probe->firstNotified()) notified.push_back(Ms(*at - start));
    }
    // Back over the probe's own window, where EndMoxel also puts the pointer to look at the arrow.
    desk.probe->pointAtWindow();
    r.xsetrootExit = Summarize(exit);
    r.xsetrootNotified = Summarize(notified);
    r.xsetrootNotifiedRuns = static_cast<int>(notified.size());

    std::vector<double> rss, dirty, peak;
    // Every run counts here, the first too, and the two cursors still take turns.
    for (int i = 0; i < kMemoryStarts; ++i) {
        const auto at = RunToExit(commands[i % 2]);
        if (!at) {
            why = "xsetroot's memory could not be read";
            return false;
        }
        rss.push_back(static_cast<double>(at->memory.rssKiB));
        dirty.push_back(static_cast<double>(at->memory.privateDirtyKiB));
        peak.push_back(static_cast<double>(at->peakKiB));
    }
    r.xsetrootRss = Summarize(rss);
    r.xsetrootDirty = Summarize(dirty);
    r.xsetrootPeak = Summarize(peak);
    return true;
}

}  // namespace bench
