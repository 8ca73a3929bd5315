#include "floors_report.h"

#include <cctype>
#include <cstdio>
#include <sstream>

namespace bench {

namespace {

constexpr double kMappedMs = 8.0;        // spawn → icon mapped wanted
constexpr double kRssKiB = 6.0 * 1024;   // resident at rest wanted
constexpr double kDirtyKiB = 0.7 * 1024; // private dirty at rest wanted
constexpr double kDropMs = 0.3;          // XdndDrop → arrow wanted

std::string Fixed(double value, int decimals) {
    char text[32];
    // Output longer than 31 characters would be cut, not overrun the buffer.
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// This and MiB() share one signature so that Leaves() can take either. The argument's unit must
// fit the one passed: milliseconds here, KiB there.
std::string Ms(double ms) { return Fixed(ms, 2) + " ms"; }
std::string MiB(double kib) { return Fixed(kib / 1024, 2) + " MiB"; }

// Shows the median with the 10th to 90th percentile range. With a scale of 1024, a median of 6400
// between 6144 and 6656 reads "6.25 MiB (6.00–6.50)". An empty spread is named as such, so that
// its zeros do not pass for results.
std::string Cell(const Spread& s, int decimals, double scale, const char* unit) {
    if (s.count == 0) return "not measured";
    return Fixed(s.median / scale, decimals) + " " + unit + " (" + Fixed(s.p10 / scale, decimals) +
           "–" + Fixed(s.p90 / scale, decimals) + ")";
}
std::string MsCell(const Spread& s) { return Cell(s, 2, 1, "ms"); }
std::string MiBCell(const Spread& s) { return Cell(s, 2, 1024, "MiB"); }

// What is left of `target` over the floor, or that the floor alone is over it.
std::string Leaves(double target, double floor, double moxel, const std::string& floorName,
                   std::string (*show)(double)) {
    // A floor equal to the target lands here as well, and reads as 0.00 over. With a target of 8
    // ms and a floor of 9, the sentence says 1.00 ms over.
    if (floor >= target) {
        std::string sentence = floorName + " alone is " + show(floor - target) +
                               " over the target, before anything of moxel's own.";
        // The floor's name opens this sentence but stands inside the other one, so callers pass it
        // in lower case. toupper is undefined for negative values, hence the cast to unsigned char
        // first.
        sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
        return sentence;
    }
    // With a target of 8 ms, a floor of 5 and moxel at 9.5, the target leaves 3.00 ms and moxel
    // takes 4.50. The second figure is the larger because callers come here only when moxel is
    // over its target.
    return "The target leaves " + show(target - floor) + " over " + floorName + "; moxel takes " +
           show(moxel - floor) + " over it.";
}

// The caller checks the counts for moxel and FLTK only. FloorRuns keeps its four start times
// together, so the FLTK count stands for the other three as well.
std::string StartSentences(const Results& r) {
    const Floors& f = r.floors;
    const double moxel = r.startToMapped.median;
    std::ostringstream out;
    out << "- **spawn → icon mapped** (" << Ms(moxel) << ", wanted ≤ " << Ms(kMappedMs)
        << "): " << Ms(f.moxelHelpExit.median) << " of it pass in `moxel --help` alone (the "
        << "loader and its libraries' start-up, no X), against " << Ms(f.libcExit.median)
        << " for a program of libc alone; a bare Xlib window maps in " << Ms(f.xlibMapped.median)
        << ", a bare FLTK window in " << Ms(f.fltkMapped.median) << ". "
        << Leaves(kMappedMs, f.fltkMapped.median, moxel, "a bare FLTK window", Ms) << "\n";
    return out.str();
}

std::string MemorySentences(const Results& r, bool rss) {
    const Floors& f = r.floors;
    // The flag must pick all four values alike, or resident sizes would be set against dirty ones.
    const double moxel = rss ? r.moxelRss.median : r.moxelDirty.median;
    const double fltk = rss ? f.fltkRss.median : f.fltkDirty.median;
    const double xlib = rss ? f.xlibRss.median : f.xlibDirty.median;
    const double target = rss ? kRssKiB : kDirtyKiB;
    std::ostringstream out;
    out << "- **" << (rss ? "resident" : "private dirty") << " at rest** (" << MiB(moxel)
        << ", wanted ≤ " << MiB(target) << "): a bare FLTK window has " << MiB(fltk)
        << ", a bare Xlib window " << MiB(xlib) << "; FLTK and what it loads add "
        << MiB(fltk - xlib) << " to Xlib's. "
        << Leaves(target, fltk, moxel, "a bare FLTK window", MiB) << "\n";
    return out.str();
}

std::string DropTable(const Results& r) {
    const Floors& f = r.floors;
    std::ostringstream out;
    out << "Under the drop: a stand-in target that does only what moxel must do at a drop, with "
        << "no toolkit, on a connection opened before, on a server of its own: sent one client "
        << "message as XdndDrop is sent, it makes its cursors from one 32 × 32 ARGB image (one "
        << "RENDER picture, a RenderCreateCursor per name), names each and changes it by name, "
        << "sets the root's cursor and flushes. Timed from the message written to the probe "
        << "notified, in turn with moxel's drops after the hover.\n\n"
        << "| | message → arrow notified |\n"
        << "|---|---|\n"
        << "| moxel, XdndDrop → arrow after a " << r.hoverMs << " ms hover | "
        << MsCell(r.dropToArrow) << " |\n"
        << "| the stand-in, one cursor (left_ptr) | " << MsCell(f.dropOneCursor) << " |\n"
        << "| the stand-in, five cursors as moxel names them | " << MsCell(f.dropFiveCursors)
        << " |\n\n";
    return out.str();
}

std::string DropSentence(const Results& r) {
    const Floors& f = r.floors;
    const double moxel = r.dropToArrow.median;
    std::ostringstream out;
    out << "- **XdndDrop → arrow** (" << Ms(moxel) << ", wanted ≤ " << Ms(kDropMs)
        << "): a bare client doing only the change moxel must make takes "
        << Ms(f.dropFiveCursors.median) << " from the message (" << Ms(f.dropOneCursor.median)
        << " with one cursor); moxel takes " << Ms(moxel - f.dropFiveCursors.median)
        << " more. "
        << Leaves(kDropMs, f.dropFiveCursors.median, moxel, "the stand-in with five cursors", Ms)
        << "\n";
    return out.str();
}

}  // namespace

std::string FloorsSection(const Results& r) {
    const Floors& f = r.floors;
    std::ostringstream out;
    // Cells are left empty where a column does not apply: the programs that exit map no window,
    // and the windowed ones are not timed to an exit. The blank line at the end closes the table,
    // so that what follows is not taken for a row.
    out << "## What the targets not met are up against\n\n"
        << "Programs that do less than moxel, spawned and timed as moxel is, in turn with its "
        << "starts; their memory read as moxel's, with their window mapped.\n\n"
        << "| | spawn → exit | spawn → mapped | Rss at rest | Private_Dirty at rest |\n"
        << "|---|---|---|---|---|\n"
        << "| moxel | | " << MsCell(r.startToMapped) << " | " << MiBCell(r.moxelRss) << " | "
        << MiBCell(r.moxelDirty) << " |\n"
        << "| `moxel --help` | " << MsCell(f.moxelHelpExit) << " | | | |\n"
        << "| a program of libc alone | " << MsCell(f.libcExit) << " | | | |\n"
        << "| a bare Xlib 32 × 32 window | | " << MsCell(f.xlibMapped) << " | "
        << MiBCell(f.xlibRss) << " | " << MiBCell(f.xlibDirty) << " |\n"
        << "| a bare FLTK 1.3 32 × 32 window, linked as moxel | | " << MsCell(f.fltkMapped)
        << " | " << MiBCell(f.fltkRss) << " | " << MiBCell(f.fltkDirty) << " |\n\n";
    if (f.dropFiveCursors.count > 0) out << DropTable(r);
    std::string sentences;
    // The comparison is strict and uses the unrounded median: exactly 8.0 ms meets the target,
    // while 8.004 misses it though it prints as 8.00.
    if (r.startToMapped.count > 0 && f.fltkMapped.count > 0 && r.startToMapped.median > kMappedMs)
        sentences += StartSentences(r);
    if (r.moxelRss.count > 0 && f.fltkRss.count > 0 && r.moxelRss.median > kRssKiB)
        sentences += MemorySentences(r, true);
    if (r.moxelDirty.count > 0 && f.fltkDirty.count > 0 && r.moxelDirty.median > kDirtyKiB)
        sentences += MemorySentences(r, false);
    // Placed before the drop is looked at, since the sentence speaks of start-up and memory alone
    // and may be followed by a bullet on the drop.
    if (sentences.empty()) sentences = "Moxel meets its start-up and memory targets.\n";
    // Both sides must have samples, as the sentence subtracts one median from the other.
    if (r.dropToArrow.count > 0 && f.dropFiveCursors.count > 0 && r.dropToArrow.median > kDropMs)
        sentences += DropSentence(r);
    out << sentences << "\n";
    return out.str();
}

}  // namespace bench
