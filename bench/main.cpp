// moxel_bench [--runs N] [--hover MS] [--out FILE] [--readme FILE]: what moxel costs on one
// private X server, beside xsetroot: from XdndEnter and from XdndDrop to the new arrow, its
// start, its memory and its guardian's, its round trips per drop, and how a drop's time grows
// with more URIs and more clients. Prints the record; --out writes it, --readme puts its short
// table between the README's markers. A benchmark, not a test: it fails only when something it
// measures does not happen.
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "machine.h"
#include "measure.h"
#include "memory.h"
#include "report.h"

namespace {

int Fail(const std::string& why) {
    std::cerr << "moxel_bench: " << why << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    bench::Results r;
    r.runs = 31;
    r.hoverMs = 100;
    std::string out, readme;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool value = i + 1 < argc;
        if (arg == "--runs" && value && std::atoi(argv[i + 1]) >= 10) {
            r.runs = std::atoi(argv[++i]);
        } else if (arg == "--hover" && value && std::atoi(argv[i + 1]) >= 0) {
            r.hoverMs = std::atoi(argv[++i]);
        } else if (arg == "--out" && value) {
            out = argv[++i];
        } else if (arg == "--readme" && value) {
            readme = argv[++i];
        } else {
            std::cerr << "usage: moxel_bench [--runs N (10 or more)] [--hover MS] [--out FILE] "
                         "[--readme FILE]\n";
            return arg == "--help" ? 0 : 2;
        }
    }

    // Before any moxel runs: its program files freshly built would count as its memory.
    if (!bench::WriteBackFileSystemOf(MOXEL_X11)) return Fail("cannot write moxel's files back");
    bench::Desk desk;
    if (!desk.ok()) return Fail(desk.error);
    std::string why;
    std::cerr << "moxel: " << r.runs << " starts\n";
    bench::FloorRuns floors({MOXEL_X11, MOXEL_FLOOR_LIBC, MOXEL_FLOOR_XLIB, MOXEL_FLOOR_FLTK});
    if (!bench::MeasureStarts(desk, r, why, &floors)) return Fail("starts: " + why);
    std::cerr << "moxel: drops, the stand-in target's changes between\n";
    {
        // Its server ends with the drops, before what is measured next.
        bench::DropFloor dropFloor(MOXEL_FLOOR_DROP);
        if (!dropFloor.ok()) return Fail("the stand-in target: " + dropFloor.error());
        if (!bench::MeasureDrops(desk, r, why, &dropFloor)) return Fail("drops: " + why);
    }
    std::cerr << "moxel: round trips\n";
    if (!bench::CountRoundTrips(desk, r, why)) return Fail("round trips: " + why);
    std::cerr << "xsetroot\n";
    if (!bench::MeasureXsetroot(desk, r, why)) return Fail("xsetroot: " + why);

    const bench::Machine machine = bench::DescribeMachine(desk.server.display());
    const std::string page = bench::ResultsPage(r, machine);
    std::cout << page;
    if (!out.empty()) {
        std::ofstream file(out);
        file << page;
        if (!file) return Fail("cannot write " + out);
        std::cerr << "written: " << out << "\n";
    }
    if (!readme.empty()) {
        if (!bench::ReplaceBetweenMarkers(readme, bench::ShortTable(r, machine), why))
            return Fail(why);
        std::cerr << "written: " << readme << "\n";
    }
    return 0;
}
