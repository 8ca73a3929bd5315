/*
 * Turns measured results into Markdown: a full page, and a short table that is spliced into an
 * existing file between two marker lines. The small formatters come first and make the text of the
 * cells. Targets then sets each limit beside its measured value and judges it there, on the
 * unrounded number; both outputs take their verdicts from that list, the page by walking it and
 * the short table by position. So the order of the list is a rule that Targets and ShortTable
 * share. Of the functions here only the splice opens a file; the others hand back strings.
 */
#include "report.h"

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <vector>

#include "floors_report.h"

namespace bench {

namespace {

// Looked for as plain text, so the first occurrence in the file counts, even one inside a
// sentence. They have to match the file's markers to the character.
constexpr const char* kBegin = "<!-- bench:begin -->";
constexpr const char* kEnd = "<!-- bench:end -->";

// Formatting through snprintf leaves no precision setting behind on the streams that the tables
// are built in. Fixed(1.846, 2) gives "1.85" and Fixed(1.846, 0) gives "2". A text longer than 31
// characters would be cut, not written past the buffer.
std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// "1.85 ms (1.70–2.01)": the median, then p10–p90.
std::string Ms(const Spread& s) {
    // With no samples the figures of the spread mean nothing, and a printed "0.00 ms" would read
    // as an excellent result.
    if (s.count == 0) return "not measured";
    return Fixed(s.median, 2) + " ms (" + Fixed(s.p10, 2) + "–" + Fixed(s.p90, 2) + ")";
}

// Shaped like Ms, but in whole KiB: a median of 5321 between 5300 and 5348 gives "5321 KiB
// (5300–5348)".
std::string KiB(const Spread& s) {
    if (s.count == 0) return "not measured";
    return Fixed(s.median, 0) + " KiB (" + Fixed(s.p10, 0) + "–" + Fixed(s.p90, 0) + ")";
}

// Takes KiB, the unit the memory spreads are kept in: 5888 gives "5.75 MiB".
std::string MiB(double kib) { return Fixed(kib / 1024, 2) + " MiB"; }

// The median keeps one decimal and the percentiles none: 2.5 between 2 and 3 gives "2.5 (2–3)".
std::string Count(const Spread& s) {
    return Fixed(s.median, 1) + " (" + Fixed(s.p10, 0) + "–" + Fixed(s.p90, 0) + ")";
}

// Rows come out in the order given, so any sorting has to be done before. The caller picks the
// decimals: two for averages per drop, none for whole totals.
std::string ByRequest(const std::string& title,
                      const std::vector<std::pair<std::string, double>>& rows, int decimals) {
    // Without rows the title goes too, so the page shows no empty grid.
    if (rows.empty()) return "";
    std::ostringstream out;
    out << "| " << title << " | |\n|---|---|\n";
    for (const auto& [name, n] : rows) out << "| " << name << " | " << Fixed(n, decimals) << " |\n";
    // The blank line ends the Markdown table; without it the paragraph that ResultsPage writes
    // next would be taken for one more row.
    out << "\n";
    return out.str();
}

// The three strings are only shown; `met` is decided from the numbers before they are rounded into
// text. A limit therefore stands twice in each numeric entry of Targets, in `wanted` and in the
// comparison, and both must change together.
struct Target {
    std::string what, measured, wanted;
    bool met;
};

// Finds a row by its number of URIs, not by its place, so the rows may be measured in any order.
Spread UriEnter(const Results& r, int uris) {
    for (const auto& row : r.byUris)
        if (row.uris == uris) return row.enter;
    // A number of URIs that was not run gives an empty spread; the caller has to look at its count
    // before it trusts the median.
    return {};
}

// Met only where measured.
bool AtMost(const Spread& s, double value, double limit) { return s.count > 0 && value <= limit; }

// Builds the list afresh from the results at each call, so the page and the short table cannot
// disagree on a verdict when given the same results.
std::vector<Target> Targets(const Results& r) {
    // Both medians are in ms, so the ratio has no unit: 0.45 against 1.80 gives 0.25, within the
    // 0.30 wanted. Where xsetroot was not measured, AtMost refuses the row by its count, whatever
    // this division yields.
    const double ratio = r.enterToArrow.median / r.xsetrootExit.median;
    const Spread one = UriEnter(r, 1), thousand = UriEnter(r, 1000);
    // What the 999 further URIs cost: 0.60 ms for a thousand less 0.45 ms for one is 0.15 ms,
    // within 0.25. Noise can make it negative, which still meets the target. Its row checks the
    // counts of both spreads, since a difference with one side missing says nothing.
    const double more = thousand.median - one.median;
    // ShortTable picks these entries by position, from 0 (the XdndEnter median) to 10 (the icon
    // mapped): an entry added or moved here shifts its verdicts unless the indices there follow.
    // Memory limits are multiplied by 1024 because the spreads are in KiB, so 6.0 MiB is 6144. The
    // unrounded value is compared: 6146 KiB prints as "6.00 MiB" and yet is not met.
    return {
        {"XdndEnter → arrow, median", Fixed(r.enterToArrow.median, 2) + " ms", "≤ 1.0 ms",
         AtMost(r.enterToArrow, r.enterToArrow.median, 1.0)},
        {"XdndEnter → arrow, p90", Fixed(r.enterToArrow.p90, 2) + " ms", "≤ 1.3 ms",
         AtMost(r.enterToArrow, r.enterToArrow.p90, 1.3)},
        {"XdndEnter → arrow ÷ xsetroot start → exit (" + Fixed(r.xsetrootExit.median, 2) + " ms)",
         Fixed(ratio, 2), "≤ 0.30", AtMost(r.xsetrootExit, ratio, 0.3)},
        {"XdndDrop → arrow, median, after a " + std::to_string(r.hoverMs) + " ms hover",
         Fixed(r.dropToArrow.median, 2) + " ms", "≤ 0.3 ms",
         AtMost(r.dropToArrow, r.dropToArrow.median, 0.3)},
        {"round trips on the arrow connection per drop, most of " + std::to_string(r.countedDrops),
         Fixed(r.arrowRoundTripsMax, 0), "0", AtMost(r.arrowRoundTrips, r.arrowRoundTripsMax, 0)},
        {"1000 URIs less 1 URI, XdndEnter → arrow medians", Fixed(more, 2) + " ms", "≤ 0.25 ms",
         one.count > 0 && AtMost(thousand, more, 0.25)},
        {"moxel resident at rest (Rss)", MiB(r.moxelRss.median), "≤ 6.0 MiB",
         AtMost(r.moxelRss, r.moxelRss.median, 6.0 * 1024)},
        {"moxel private dirty at rest", MiB(r.moxelDirty.median), "≤ 0.7 MiB",
         AtMost(r.moxelDirty, r.moxelDirty.median, 0.7 * 1024)},
        {"FLTK and libstdc++ mapped from their shared objects",
         std::string(r.fltkShared ? "FLTK yes" : "FLTK no") + ", " +
             (r.stdcxxShared ? "libstdc++ yes" : "libstdc++ no"),
         "both", r.fltkShared && r.stdcxxShared},
        {"guardian resident at rest (Rss)",
         r.guardianRss.count ? MiB(r.guardianRss.median) : "no guardian found", "≤ 1.2 MiB",
         AtMost(r.guardianRss, r.guardianRss.median, 1.2 * 1024)},
        {"spawn → icon mapped, median", Fixed(r.startToMapped.median, 2) + " ms", "≤ 8 ms",
         AtMost(r.startToMapped, r.startToMapped.median, 8)},
    };
}

// Shows the list whole and in its own order, so a new target appears on the page without a change
// here, unlike in ShortTable.
std::string TargetTable(const Results& r) {
    std::ostringstream out;
    out << "| target | measured | wanted | |\n|---|---|---|---|\n";
    for (const Target& t : Targets(r))
        out << "| " << t.what << " | " << t.measured << " | " << t.wanted << " | "
            << (t.met ? "met" : "**not met**") << " |\n";
    return out.str();
}

}  // namespace

// Condenses the eleven targets into seven rows, so some rows answer for several targets at once.
std::string ShortTable(const Results& r, const Machine& m) {
    const std::vector<Target> t = Targets(r);
    // A row is met only if each target it stands for is: {0, 1, 2} joins the median, the p90 and
    // the ratio to xsetroot, and one miss among them makes the cell "not met". The indices are not
    // checked against the size of the list.
    const auto met = [&](std::initializer_list<std::size_t> which) {
        bool all = true;
        for (std::size_t i : which) all = all && t[i].met;
        return all ? "met" : "**not met**";
    };
    std::ostringstream out;
    // The limits in these rows are typed out again and do not follow a change in Targets. The last
    // row ends in a newline because ReplaceBetweenMarkers puts the end marker directly behind this
    // text, and the marker needs a line of its own.
    out << "Measured " << m.date << " by `bench/run.sh` on one Xvfb (" << m.cpu << ", "
        << m.buildType << "); medians, p10–p90 in brackets.\n\n"
        << "| | moxel | target | |\n|---|---|---|---|\n"
        << "| XdndEnter → arrow | " << Ms(r.enterToArrow) << " | ≤ 1.0 ms (p90 ≤ 1.3), ≤ 0.3 × "
        << "xsetroot's start → exit, " << Fixed(r.xsetrootExit.median, 2) << " ms | "
        << met({0, 1, 2}) << " |\n"
        << "| XdndDrop → arrow, after a " << r.hoverMs << " ms hover | " << Ms(r.dropToArrow)
        << " | ≤ 0.3 ms | " << met({3}) << " |\n"
        << "| round trips per drop on the arrow connection | " << t[4].measured << " | 0 | "
        << met({4}) << " |\n"
        << "| 1000 URIs in a drop, beyond one | " << t[5].measured << " | ≤ 0.25 ms | " << met({5})
        << " |\n"
        << "| resident, private dirty at rest | " << t[6].measured << ", " << t[7].measured
        << " | ≤ 6.0 MiB, ≤ 0.7 MiB, linked dynamically | " << met({6, 7, 8}) << " |\n"
        << "| its guardian, resident | " << t[9].measured << " | ≤ 1.2 MiB | " << met({9}) << " |\n"
        << "| spawn → icon mapped | " << Ms(r.startToMapped) << " | ≤ 8 ms | " << met({10})
        << " |\n";
    return out.str();
}

// Writes the page from top to bottom into one stream; the tables with a varying number of rows
// break the long chain for their loops.
std::string ResultsPage(const Results& r, const Machine& m) {
    std::ostringstream out;
    // Run counts and the hover time are filled in from the results, but the 20 ms, 100 ms, 0.3 s
    // and 270 KiB in the description of the method are fixed text, to be kept in step by hand with
    // the code that measures.
    out << "# MOXEL benchmark\n\n"
        << "Measured " << m.date << " by `bench/run.sh` (`moxel_bench --runs " << r.runs
        << " --hover " << r.hoverMs
        << "`), all on one private Xvfb. Times are medians, with the 10th and 90th percentiles "
           "in brackets, of "
        << r.runs << " runs (after one that is not counted) unless a row says otherwise.\n\n"
        << "| machine | |\n|---|---|\n"
        << "| CPU | " << m.cpu << " |\n"
        << "| cores | " << m.cores << " |\n"
        << "| kernel | " << m.kernel << " |\n"
        << "| Xvfb | " << m.xvfb << " |\n"
        << "| compiler | " << m.compiler << " |\n"
        << "| build type | " << m.buildType << " |\n\n"
        << "## Targets\n\n"
        << TargetTable(r) << "\n"
        << FloorsSection(r)
        << "## Times\n\n"
        << "| | moxel | xsetroot |\n|---|---|---|\n"
        << "| XdndEnter written → the arrow's notification | " << Ms(r.enterToArrow) << " | |\n"
        << "| XdndDrop written → the arrow's notification, after a " << r.hoverMs << " ms hover | "
        << Ms(r.dropToArrow) << " | |\n"
        << "| spawn → exit | | " << Ms(r.xsetrootExit) << " |\n"
        << "| spawn → the root's new cursor notified (" << r.xsetrootNotifiedRuns << " of "
        << r.runs << " runs) | | " << Ms(r.xsetrootNotified) << " |\n"
        << "| spawn → icon mapped | " << Ms(r.startToMapped) << " | |\n\n"
        << "Of the " << r.hoverDrops << " drops with a hover, moxel asked for the data before "
        << "XdndDrop in " << r.prefetched << ".\n\n"
        << "### With more URIs in one drop (" << (r.byUris.empty() ? 0 : r.byUris[0].enter.count)
        << " runs each)\n\n"
        << "| URIs | XdndEnter → arrow | XdndDrop → arrow, after the hover |\n|---|---|---|\n";
    // The heading above took its number of runs from the first row alone, so it holds for the
    // table only while the rows have equal counts.
    for (const auto& row : r.byUris)
        out << "| " << row.uris << " | " << Ms(row.enter) << " | " << Ms(row.drop) << " |\n";
    // The test for an empty list comes before the first row is read, as indexing an empty vector
    // is undefined; the heading then says 0 runs.
    out << "\n### With other clients connected ("
        << (r.byClients.empty() ? 0 : r.byClients[0].enter.count) << " runs each)\n\n"
        << "| other clients | XdndEnter → arrow |\n|---|---|\n"
        << "| none (the first table's) | " << Ms(r.enterToArrow) << " |\n";
    // These rows are read against the "none" row just written, which repeats the spread of the
    // first table instead of a measurement of its own.
    for (const auto& row : r.byClients)
        out << "| " << row.clients << " | " << Ms(row.enter) << " |\n";
    // The count of guardianRss doubles as the number of starts after which a guardian was found:
    // 18 samples from 20 starts read as "found after 18 of 20 starts". Round trips by request have
    // two decimals for the drops, being averages, and none for the start, being totals.
    out << "\n## Memory\n\n"
        << "| | Rss | Private_Dirty |\n|---|---|---|\n"
        << "| moxel at rest, after a drop (" << r.memoryStarts << " starts) | " << KiB(r.moxelRss)
        << " | " << KiB(r.moxelDirty) << " |\n"
        << "| its guardian at rest (found after " << r.guardianRss.count << " of " << r.memoryStarts
        << " starts) | " << KiB(r.guardianRss) << " | " << KiB(r.guardianDirty) << " |\n"
        << "| xsetroot at its exit (" << r.memoryStarts << " runs; its peak VmHWM "
        << KiB(r.xsetrootPeak) << ") | " << KiB(r.xsetrootRss) << " | " << KiB(r.xsetrootDirty)
        << " |\n\n"
        << "moxel maps FLTK from its shared object: " << (r.fltkShared ? "yes" : "no")
        << "; libstdc++: " << (r.stdcxxShared ? "yes" : "no") << ".\n\n"
        << "## Round trips\n\n"
        << "| through the counting proxy, per drop (" << r.countedDrops
        << " drops) | median (p10–p90) |\n|---|---|\n"
        << "| round trips on the arrow connection | " << Count(r.arrowRoundTrips) << ", most "
        << Fixed(r.arrowRoundTripsMax, 0) << " |\n"
        << "| requests on the arrow connection | " << Count(r.arrowRequests) << " |\n"
        << "| round trips on moxel's other connections | " << Count(r.otherRoundTrips) << " |\n"
        << "| arrow connections opened per drop | " << Fixed(r.arrowConnectionsOpened, 2) << " |\n"
        << "| X errors on the arrow connection, all drops | " << r.arrowErrors << " |\n\n"
        << ByRequest("The arrow connection's round trips per drop, by the request waited for",
                     r.arrowRoundTripsBy, 2)
        << "From spawn to icon mapped, moxel made " << r.startRoundTrips << " round trips on "
        << r.startConnections << " connection" << (r.startConnections == 1 ? "" : "s") << ".\n\n"
        << ByRequest("Its round trips from spawn to icon mapped, by the request waited for",
                     r.startRoundTripsBy, 0)
        << "## How it was measured\n\n"
        << "- **The drag source** is a client made ready before the timer starts: connected, its "
           "atoms interned, its window made, XdndSelection owned, the icon's place and XDND "
           "version read. A drop then costs it no round trip: XdndEnter and XdndPosition, "
           "XdndDrop as soon as XdndStatus accepts (or after the hover), the data when asked, "
           "then XdndFinished. The times start just before XdndEnter (or XdndDrop) is written to "
           "the socket. The drops alternate between two samples, so that each changes the "
           "arrow; a drop's other URIs name files that are not there, the sample's comes last.\n"
        << "- **The probe** is a client whose window, under the pointer, has the theme's "
           "left_ptr loaded by name, as an application's. It asks for XFixes DisplayCursorNotify "
           "and makes no request while a drop is timed: the time ends when the notification is "
           "there to read. Once the drop has finished and no notification has come for 20 ms, "
           "it reads the cursor shown (XFixesGetCursorImage, a round trip outside the timed "
           "span), checks every pixel and the hot spot against the sample, and takes the time "
           "of the notification that carried the same cursor serial. A change seen before "
           "XdndDrop would fail the run.\n"
        << "- **The hover**: in the drops timed from XdndDrop, the source waits " << r.hoverMs
        << " ms after the accepting XdndStatus before it drops, as a hand does, serving the "
           "data whenever it is asked for it.\n"
        << "- **Other clients**: each is connected and idle, with one window whose cursor is the "
           "theme's left_ptr loaded by name: every change of the arrow by name reaches it.\n"
        << "- **xsetroot** is given the same samples as XBM cursor and mask files and timed from "
           "posix_spawn to its end (a pidfd), while the probe, with the pointer over the bare "
           "root, notes the root's cursor changing. moxel is spawned the same way, and timed to "
           "the MapNotify of its icon as another client sees it.\n"
        << "- **Memory**: Rss and Private_Dirty from /proc/PID/smaps_rollup of moxel and of its "
           "guardian: moxel's child processes, whatever they are named (where it has none, the "
           "others of its process group: moxel is started in one of its own), once Rss "
           "has stayed the same for 0.3 s after a drop. xsetroot's is read at its exit stop "
           "under ptrace, before its pages go. Rss counts the shared libraries' resident pages; "
           "Private_Dirty counts only what the process wrote itself, once the file system has "
           "been written back (a program's file just built, still dirty in the page cache, "
           "would count in it: about 270 KiB of moxel's).\n"
        << "- **Round trips** are counted by an X protocol proxy of the benchmark's own, through "
           "which a separate moxel (and its guardian) reaches the server; nothing through it is "
           "timed. It numbers each connection's requests as the server does and counts a round "
           "trip for each reply the client waited for: one answering the last request the "
           "client had sent, with nothing sent since (a sync, a property read, an atom, an "
           "extension's query), and the connection's setup. Replies to requests sent in one "
           "batch count once. An error is counted on its own, not as a round trip: a request "
           "without a reply may fail while the client waits for nothing. The arrow connection of a "
           "drop is the one that changed "
           "other clients' cursors during it (XFixesChangeCursorByName, XFixesChangeCursor); a "
           "drop's counts run from just before "
           "its XdndEnter to 100 ms after its arrow was seen, so what it caused later is "
           "counted too. The first drop after the start is not counted.\n"
        << "- After each moxel has been measured it is ended with SIGTERM, and the probe must "
           "then see the arrow it saw before any moxel ran.\n";
    return out.str();
}

// `why` is set only on failure. An unreadable file or bad markers are refused before anything is
// opened for writing, so the file then stays as it was.
bool ReplaceBetweenMarkers(const std::string& path, const std::string& text, std::string& why) {
    std::ifstream in(path);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    // The whole page has to be in memory before the ofstream below is made, since opening that
    // empties the file.
    std::stringstream whole;
    whole << in.rdbuf();
    const std::string page = whole.str();
    const auto begin = page.find(kBegin), end = page.find(kEnd);
    // Markers in the wrong order are refused as well: the cut below keeps what precedes the first
    // and what follows from the second.
    if (begin == std::string::npos || end == std::string::npos || end < begin) {
        why = path + " lacks the lines " + kBegin + " and " + kEnd;
        return false;
    }
    // The cut falls behind the newline of the begin marker and just before the end marker, so both
    // survive and the next run can replace the text again. A begin line, "old" and an end line,
    // given "new" with its newline, become the begin line, "new" and the end line.
    const std::size_t after = page.find('\n', begin);
    std::ofstream outFile(path);
    outFile << page.substr(0, after + 1) << text << page.substr(end);
    if (!outFile) {
        why = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace bench
