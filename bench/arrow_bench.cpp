// moxel_bench [--runs N] [--out FILE]: how long moxel takes from a drop to the new arrow being
// seen by another client, and how much memory it keeps at rest, beside xsetroot setting the root
// window's cursor from two bitmaps, all on one private X server. Each figure is the median, least
// and greatest of N runs (20 by default); the times come after one run that is not counted.
// Prints a table and, with --out, writes it with the machine it was measured on.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include "moxel_session.h"
#include "xdnd_source.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const char* const kSamples[] = {"crosshair", "hand"};

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Stats {
    double median = 0, min = 0, max = 0;
};

Stats Summarize(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    if (n == 0) return {};
    return {n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2, values.front(),
            values.back()};
}

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"); -1 when it is not there.
long StatusKiB(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.starts_with(field + ":")) return std::atol(line.c_str() + field.size() + 1);
    return -1;
}

// The child of `parent` whose command name is `name`; -1 when there is none.
pid_t ChildNamed(pid_t parent, const std::string& name) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        if (!std::getline(in, stat)) continue;
        // "PID (COMM) STATE PPID ...", where COMM may hold anything, parentheses too.
        const auto open = stat.find('('), close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        rest >> state >> ppid;
        if (ppid == parent && stat.substr(open + 1, close - open - 1) == name)
            return static_cast<pid_t>(std::atol(stat.c_str()));
    }
    return -1;
}

// VmRSS once it has stayed the same over five reads 100 ms apart (or after 5 s).
long SettledRss(pid_t pid) {
    long last = StatusKiB(pid, "VmRSS");
    for (int same = 0, reads = 0; same < 5 && reads < 50; ++reads) {
        std::this_thread::sleep_for(100ms);
        const long now = StatusKiB(pid, "VmRSS");
        same = now == last ? same + 1 : 0;
        last = now;
    }
    return last;
}

// Reads the cursor shown while the pointer is over the root window itself, at a place no window
// covers.
class RootProbe {
public:
    explicit RootProbe(const std::string& display) : dpy_(xtest::OpenDisplay(display)) {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (!dpy_ || !XFixesQueryExtension(dpy_.get(), &eventBase, &errorBase) ||
            !XFixesQueryVersion(dpy_.get(), &major, &minor))
            return;
        const int w = DisplayWidth(dpy_.get(), 0), h = DisplayHeight(dpy_.get(), 0);
        const std::array<std::pair<int, int>, 5> corners{
            {{w - 4, h - 4}, {4, h - 4}, {w - 4, 4}, {4, 4}, {w / 2, h - 4}}};
        for (auto [x, y] : corners)
            if (warp(x, y)) {
                x_ = x;
                y_ = y;
                return;
            }
    }
    bool ok() const { return x_ >= 0; }

    std::optional<xtest::CursorImage> read() {
        if (!ok() || !warp(x_, y_)) return std::nullopt;
        std::unique_ptr<XFixesCursorImage, XFreeDeleter> got(XFixesGetCursorImage(dpy_.get()));
        if (!got) return std::nullopt;
        xtest::CursorImage image{got->width, got->height, got->xhot, got->yhot, {}, {}};
        image.argb.assign(got->pixels, got->pixels + std::size_t{got->width} * got->height);
        return image;
    }

private:
    struct XFreeDeleter {
        void operator()(void* p) const { XFree(p); }
    };
    // Moves the pointer there; true when it is then over the root and no window.
    bool warp(int x, int y) {
        Display* dpy = dpy_.get();
        const Window root = DefaultRootWindow(dpy);
        XWarpPointer(dpy, None, root, 0, 0, 0, 0, x, y);
        Window rootReturn = 0, child = 0;
        int rootX, rootY, winX, winY;
        unsigned mask;
        return XQueryPointer(dpy, root, &rootReturn, &child, &rootX, &rootY, &winX, &winY, &mask) &&
               child == None;
    }

    xtest::DisplayPtr dpy_;
    int x_ = -1, y_ = -1;
};

// The sample's cursor file, as a drag source hands it over.
std::vector<std::string> SampleUris(const char* sample) {
    return {xtest::FileUri(xtest::SamplePath(std::string(sample) + ".cur"))};
}

// One time stamp in memory shared with a child process.
struct SharedStamp {
    struct Unmap {
        void operator()(Clock::time_point* p) const { ::munmap(p, sizeof *p); }
    };
    static std::unique_ptr<Clock::time_point, Unmap> Make() {
        void* p = ::mmap(nullptr, sizeof(Clock::time_point), PROT_READ | PROT_WRITE,
                         MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        return std::unique_ptr<Clock::time_point, Unmap>(
            p == MAP_FAILED ? nullptr : new (p) Clock::time_point{});
    }
};

// From the start of a drop of the sample on the icon to the probe seeing its exact pixels, in
// ms. The drag source runs in a child process, so that the probe polls meanwhile on a single
// thread (Xlib's error handler is the process's own); it stamps its start in shared memory.
std::optional<double> TimeDrop(xtest::MoxelSession& session, unsigned long icon, const char* sample,
                               std::string& why) {
    const cursorart::Art art = xtest::SampleArt(sample);
    const std::vector<std::string> uris = SampleUris(sample);
    auto start = SharedStamp::Make();
    const pid_t pid = start ? ::fork() : -1;
    if (pid < 0) {
        why = "cannot start the drag source";
        return std::nullopt;
    }
    if (pid == 0) {
        *start = Clock::now();
        std::string error;
        ::_exit(xtest::DropUris(session.server.display(), icon, uris, error) ? 0 : 1);
    }
    const auto deadline = Clock::now() + 10s;
    std::optional<Clock::time_point> seen;
    while (!seen && Clock::now() < deadline) {
        auto image = session.probe->read();
        if (image && xtest::ShowsArt(*image, art)) seen = Clock::now();
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        why = "the drop failed";
        return std::nullopt;
    }
    if (!seen) {
        why = std::string("the probe did not see ") + sample + "; it sees " + session.probeSays();
        return std::nullopt;
    }
    return Ms(*seen - *start);
}

struct Resident {
    long moxel = -1, moxelPeak = -1, guardian = -1;  // KiB
};

// A moxel of its own: started, given one drop, left to settle, then ended as a user ends it.
// Nothing, with `why`, when one of those steps fails.
std::optional<Resident> MoxelAtRest(xtest::MoxelSession& session, const char* sample,
                                    std::string& why) {
    auto moxel = session.startMoxel();
    const unsigned long icon = session.waitForIcon();
    const std::vector<std::string> uris = SampleUris(sample);
    if (icon == 0) {
        why = "its icon did not show";
        return std::nullopt;
    }
    if (!xtest::DropUris(session.server.display(), icon, uris, why)) return std::nullopt;
    if (!session.probeShows(xtest::SampleArt(sample))) {
        why = "the drop's arrow was not seen; the probe sees " + session.probeSays();
        return std::nullopt;
    }
    Resident r;
    r.moxel = SettledRss(moxel->pid());
    r.moxelPeak = StatusKiB(moxel->pid(), "VmHWM");
    const pid_t guardian = ChildNamed(moxel->pid(), "moxel-guardian");
    if (guardian > 0) r.guardian = SettledRss(guardian);
    moxel->signal(SIGTERM);
    if (!moxel->wait(10s)) {
        why = "it did not end on SIGTERM";
        return std::nullopt;
    }
    if (!session.probeShowsOriginal()) {
        why = "the arrow was not put back; the probe sees " + session.probeSays();
        return std::nullopt;
    }
    if (r.moxel < 0 || r.moxelPeak < 0 || r.guardian < 0) {
        why = "its /proc status, or its guardian's, could not be read";
        return std::nullopt;
    }
    return r;
}

// A directory of our own for the bitmaps, removed with everything in it.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "moxel-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) path = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
};

// An X bitmap of the art: a pixel's bit is set where `set` holds for its character. Bit 0 of a
// byte is its leftmost pixel.
template <typename Set>
std::string Xbm(const std::string& name, const cursorart::Art& art, Set set) {
    std::ostringstream out;
    out << "#define " << name << "_width " << art.width() << "\n#define " << name << "_height "
        << art.height() << "\n#define " << name << "_x_hot " << art.hotX << "\n#define " << name
        << "_y_hot " << art.hotY << "\nstatic unsigned char " << name << "_bits[] = {";
    int count = 0;
    for (const std::string& row : art.rows)
        for (std::size_t x = 0; x < row.size(); x += 8) {
            unsigned byte = 0;
            for (std::size_t bit = 0; bit < 8 && x + bit < row.size(); ++bit)
                if (set(row[x + bit])) byte |= 1u << bit;
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", byte);
            out << (count == 0 ? "\n   " : count % 12 == 0 ? ",\n   " : ", ") << hex;
            ++count;
        }
    out << " };\n";
    return out.str();
}

// The sample as xsetroot's cursor and mask files in `dir`, and xsetroot's arguments for them. The
// cursor's set bits are drawn in the foreground colour (black), its clear ones in the background
// (white), where the mask is set. X cannot invert, so an inverted pixel is drawn black, as
// ShowsArt expects.
std::vector<std::string> XsetrootArgs(const std::string& display, const TempDir& dir,
                                      const char* sample) {
    const cursorart::Art art = xtest::SampleArt(sample);
    const auto cursor = dir.path / (std::string(sample) + ".xbm");
    const auto mask = dir.path / (std::string(sample) + "_mask.xbm");
    std::ofstream(cursor) << Xbm(sample, art, [](char c) { return c == '#' || c == '~'; });
    std::ofstream(mask) << Xbm(std::string(sample) + "_mask", art, [](char c) { return c != '.'; });
    return {"xsetroot", "-display", display, "-cursor", cursor.string(), mask.string()};
}

std::vector<char*> Argv(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    return argv;
}

struct XsetrootTimes {
    double exit = 0;
    std::optional<double> seen;   // nothing when the root probe never saw the art
    bool blankAfterExit = false;  // the probe read no cursor at all once xsetroot had ended
};

// From starting xsetroot to its exit (waited for on a thread of its own, which touches no Xlib)
// and to the root probe seeing the art. The probe reads on until 100 ms after the exit, to tell
// whether the cursor can still be read once its client has gone.
std::optional<XsetrootTimes> TimeXsetroot(RootProbe& root, std::vector<std::string> args,
                                          const cursorart::Art& art) {
    std::vector<char*> argv = Argv(args);
    const auto start = Clock::now();
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return std::nullopt;
    int status = -1;
    Clock::time_point exited;
    std::atomic<bool> ended = false;
    std::jthread waiter([&] {
        ::waitpid(pid, &status, 0);
        exited = Clock::now();
        ended = true;
    });
    std::optional<Clock::time_point> seen, giveUp;
    bool blank = false;
    while (!giveUp || Clock::now() < *giveUp) {
        if (ended && !giveUp) giveUp = Clock::now() + 100ms;
        auto image = root.read();
        if (!seen && image && xtest::ShowsArt(*image, art)) seen = Clock::now();
        blank = giveUp && !image;
    }
    waiter.join();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    XsetrootTimes t{Ms(exited - start), {}, blank};
    if (seen) t.seen = Ms(*seen - start);
    return t;
}

// xsetroot's own peak resident memory, read at its exit under ptrace. (wait4's ru_maxrss would
// not do: it also counts the pages the child had from us before its exec.)
std::optional<long> XsetrootPeak(std::vector<std::string> args) {
    std::vector<char*> argv = Argv(args);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);  // stopped at its exec
    if (!WIFSTOPPED(status)) return std::nullopt;
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACEEXIT | PTRACE_O_EXITKILL);
    long peak = -1;
    for (long sig = 0;; sig = 0) {
        ::ptrace(PTRACE_CONT, pid, nullptr, reinterpret_cast<void*>(sig));
        ::waitpid(pid, &status, 0);
        if (WIFEXITED(status) || WIFSIGNALED(status)) break;
        if (status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            peak = StatusKiB(pid, "VmHWM");
        else
            sig = WSTOPSIG(status);  // passed on
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return peak;
}

std::string FirstLine(const std::string& text, const std::string& containing) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.find(containing) != std::string::npos) return line;
    return {};
}

std::string CpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::stringstream text;
    text << in.rdbuf();
    const std::string line = FirstLine(text.str(), "model name");
    const auto colon = line.find(": ");
    return colon == std::string::npos ? "unknown" : line.substr(colon + 2);
}

// What `Xvfb -version` says; an Xvfb that does not know the option is described by the version
// its server reports.
std::string XvfbVersion(const std::string& display) {
    xtest::Process xvfb({"Xvfb", "-version"}, {}, {.output = xtest::Output::Separate});
    xvfb.wait(5s);
    const std::string said = FirstLine(xvfb.errorOutput(), "X Server");
    if (!said.empty()) return said;
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    if (!dpy) return "unknown";
    // X.Org's vendor release 12101007 is its server 21.1.7.
    const int r = VendorRelease(dpy.get());
    return std::string(ServerVendor(dpy.get())) + ", release " + std::to_string(r / 100000 % 100) +
           "." + std::to_string(r / 1000 % 100) + "." + std::to_string(r % 1000) +
           " (as the server says; this Xvfb does not know -version)";
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Row(const std::string& what, const Stats& s, int decimals, const std::string& unit) {
    return "| " + what + " | " + Fixed(s.median, decimals) + " " + unit + " | " +
           Fixed(s.min, decimals) + " | " + Fixed(s.max, decimals) + " |\n";
}

int Fail(const std::string& why) {
    std::cerr << "moxel_bench: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 20;
    std::string out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--runs" && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
            runs = std::atoi(argv[++i]);
        } else if (arg == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::cerr << "usage: moxel_bench [--runs N] [--out FILE]\n";
            return arg == "--help" ? 0 : 2;
        }
    }

    // The probe is up before moxel starts, as any other client of the desktop would be.
    xtest::MoxelSession session;
    if (!session.server.ok()) return Fail("no X server: " + session.server.error());
    if (!session.probe->ok()) return Fail("no probe: " + session.probe->error());
    const std::string display = session.server.display();

    std::cerr << "moxel: " << runs << " drops\n";
    std::vector<double> dropMs;
    {
        auto moxel = session.startMoxel();
        const unsigned long icon = session.waitForIcon();
        if (icon == 0) return Fail("moxel's icon did not show");
        // Each drop is of the other sample, so that every one changes the arrow.
        for (int i = 0; i <= runs; ++i) {
            std::string why;
            auto ms = TimeDrop(session, icon, kSamples[i % 2], why);
            if (!ms) return Fail("a drop on moxel: " + why);
            if (i > 0) dropMs.push_back(*ms);
        }
        moxel->signal(SIGTERM);
        if (!moxel->wait(10s)) return Fail("moxel did not end on SIGTERM");
    }

    std::cerr << "moxel: " << runs << " starts for its memory at rest\n";
    std::vector<double> moxelKiB, moxelPeakKiB, guardianKiB;
    for (int i = 0; i < runs; ++i) {
        std::string why;
        auto r = MoxelAtRest(session, kSamples[i % 2], why);
        if (!r) return Fail("moxel's memory at rest: " + why);
        moxelKiB.push_back(static_cast<double>(r->moxel));
        moxelPeakKiB.push_back(static_cast<double>(r->moxelPeak));
        guardianKiB.push_back(static_cast<double>(r->guardian));
    }

    std::cerr << "xsetroot: " << runs << " runs, then " << runs << " for its memory\n";
    TempDir dir;
    RootProbe root(display);
    if (dir.path.empty()) return Fail("cannot make a directory for the bitmaps");
    if (!root.ok()) return Fail("no place where the pointer is over the bare root window");
    const std::vector<std::string> xsetroot[] = {XsetrootArgs(display, dir, kSamples[0]),
                                                 XsetrootArgs(display, dir, kSamples[1])};
    std::vector<double> exitMs, seenMs, xsetrootKiB;
    int blankAfterExit = 0;
    for (int i = 0; i <= runs; ++i) {
        auto t = TimeXsetroot(root, xsetroot[i % 2], xtest::SampleArt(kSamples[i % 2]));
        if (!t) return Fail("xsetroot failed");
        if (i == 0) continue;
        exitMs.push_back(t->exit);
        if (t->seen) seenMs.push_back(*t->seen);
        blankAfterExit += t->blankAfterExit;
    }
    const bool seenEveryTime = std::ssize(seenMs) == runs;
    for (int i = 0; i < runs; ++i) {
        auto kib = XsetrootPeak(xsetroot[i % 2]);
        if (!kib || *kib < 0) return Fail("xsetroot's memory could not be read");
        xsetrootKiB.push_back(static_cast<double>(*kib));
    }

    const Stats drop = Summarize(dropMs), toExit = Summarize(exitMs), toSeen = Summarize(seenMs);
    const Stats rest = Summarize(moxelKiB), peak = Summarize(moxelPeakKiB),
                guardian = Summarize(guardianKiB), xsetrootPeak = Summarize(xsetrootKiB);
    std::ostringstream table;
    table << "| " << runs << " runs each | median | min | max |\n|---|---|---|---|\n"
          << Row("moxel: start of a drop to the new arrow seen", drop, 2, "ms")
          << Row("xsetroot: start to exit", toExit, 2, "ms");
    if (seenEveryTime)
        table << Row("xsetroot: start to the root's new cursor seen", toSeen, 2, "ms");
    table << Row("moxel resident at rest (VmRSS)", rest, 0, "KiB")
          << Row("moxel peak (VmHWM)", peak, 0, "KiB")
          << Row("moxel-guardian resident at rest (VmRSS)", guardian, 0, "KiB")
          << Row("xsetroot peak (VmHWM at its exit)", xsetrootPeak, 0, "KiB") << "\n"
          << "| ratio, moxel ÷ xsetroot (medians) | |\n|---|---|\n";
    if (seenEveryTime)
        table << "| time: drop to seen ÷ xsetroot start to seen | "
              << Fixed(drop.median / toSeen.median, 2) << " |\n";
    table << "| time: drop to seen ÷ xsetroot start to exit | "
          << Fixed(drop.median / toExit.median, 2) << " |\n"
          << "| memory: moxel at rest ÷ xsetroot peak | "
          << Fixed(rest.median / xsetrootPeak.median, 2) << " |\n"
          << "| memory: moxel and its guardian at rest ÷ xsetroot peak | "
          << Fixed((rest.median + guardian.median) / xsetrootPeak.median, 2) << " |\n";
    std::ostringstream seenNote;
    if (!seenEveryTime)
        seenNote
            << "With the pointer over the bare root, XFixesGetCursorImage gave no cursor at all "
               "after xsetroot's exit in "
            << blankAfterExit << " of " << runs
            << " runs (a cursor whose client has gone cannot be read), and the root's new "
               "cursor was seen in only "
            << seenMs.size() << " of " << runs
            << ", before xsetroot's connection closed; so xsetroot is timed to its exit "
               "only.\n";
    std::cout << table.str() << seenNote.str();
    if (out.empty()) return 0;

    utsname host{};
    ::uname(&host);
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    const std::string buildType = MOXEL_BENCH_BUILD_TYPE;
    const double timeRatio = drop.median / (seenEveryTime ? toSeen : toExit).median;
    std::ofstream results(out);
    results << "# MOXEL benchmark\n\n"
            << "Measured " << date << " by `bench/run.sh` (`moxel_bench --runs " << runs
            << "`) on one private Xvfb, with moxel and xsetroot each changing a cursor " << runs
            << " times (after one change that is not counted) and started " << runs
            << " times for their memory.\n\n"
            << "| machine | |\n|---|---|\n"
            << "| CPU | " << CpuModel() << " |\n"
            << "| cores | " << ::sysconf(_SC_NPROCESSORS_ONLN) << " |\n"
            << "| kernel | " << host.release << " |\n"
            << "| Xvfb | " << XvfbVersion(display) << " |\n"
            << "| compiler | " << MOXEL_BENCH_COMPILER << " |\n"
            << "| build type | " << (buildType.empty() ? "none" : buildType) << " |\n\n"
            << table.str() << "\n"
            << "## What the numbers mean\n\n"
            << "From a drop to the new arrow seen by another client, moxel takes "
            << Fixed(timeRatio, 1) << " times as long as xsetroot takes from its start to "
            << (seenEveryTime ? "the root's new cursor seen" : "its exit")
            << ", and at rest it keeps " << Fixed(rest.median / xsetrootPeak.median, 1)
            << " times xsetroot's peak memory ("
            << Fixed((rest.median + guardian.median) / xsetrootPeak.median, 1)
            << " with its guardian). moxel does more for each change: it stays connected, puts "
               "the new cursor in place of the arrow under five names on a retained connection "
               "of its own, and kills the generation retained before; xsetroot sets one "
               "window's cursor and ends. Resident sizes count the shared libraries' resident "
               "pages (FLTK's for moxel, Xlib's for both); the guardian is a fork of moxel and "
               "shares most of its pages.\n\n"
            << "## How it was measured\n\n"
            << "- A drop is timed from the drag source's start (it opens its own connection, then "
               "the XDND exchange) to a probe client, started before moxel, reading the new "
               "arrow's exact pixels with XFixesGetCursorImage. The drops alternate between two "
               "samples, so that each changes the arrow.\n"
            << "- xsetroot gets the same samples' art as XBM cursor and mask files, and is timed "
               "from its start to its exit, while a second probe reads the cursor with the "
               "pointer over the bare root window. "
            << (seenEveryTime ? std::string("It saw the root's new cursor after every run.\n")
                              : seenNote.str())
            << "- Both probes poll the server without pause while they wait.\n"
            << "- moxel's memory: VmRSS of moxel and of its guardian once it has stayed the same "
               "for half a second after a drop, and moxel's VmHWM, over fresh starts. xsetroot's: "
               "its VmHWM read at its exit under ptrace, since wait4's ru_maxrss also counts the "
               "pages a child had from its parent before its exec.\n";
    if (!results) return Fail("cannot write " + out);
    std::cerr << "written: " << out << "\n";
    return 0;
}
