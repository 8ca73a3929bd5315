// moxel-sim: MOXEL's cursor replacement on the simulated desktop. It shows the arrow, applies
// the cursor file named on the command line (or a cursor of its own when none is named), and
// shows the arrow again, with every message box on the way.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <unistd.h>

#include "cursorart.h"
#include "moxel.h"
#include "simdesktop.h"

namespace {

const char kDemoCursor[] =
    "................................\n................................\n"
    "................................\n................................\n"
    "................................\n................................\n"
    "...............#................\n..............#O#...............\n"
    "..............#O#...............\n..............#O#...............\n"
    "..............#O#...............\n..............#O#...............\n"
    "..............#O#...............\n.......########O########........\n"
    "......#OOOOOOOO~OOOOOOOO#.......\n.......########O########........\n"
    "..............#O#...............\n..............#O#...............\n"
    "..............#O#...............\n..............#O#...............\n"
    "..............#O#...............\n..............#O#...............\n"
    "...............#................\n................................\n"
    "................................\n................................\n"
    "................................\n................................\n"
    "................................\n................................\n"
    "................................\n................................\n"
    "hotspot 15 14\n";

void PrintArrow(const layer::System& system) {
    if (auto art = cursorart::FromShape(system.arrowShape())) std::cout << cursorart::Format(*art);
}

// A cursor file of our own, written where the demonstration can read it back.
std::filesystem::path WriteDemoCursor() {
    std::string error;
    auto art = cursorart::Parse(kDemoCursor, error);
    auto bytes = cursorart::ToCurFile(*art);
    auto path = std::filesystem::temp_directory_path() /
                ("moxel-demo-" + std::to_string(::getpid()) + ".cur");
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    sim::SimDesktop desktop;
    layer::System system(desktop);
    desktop.onEvent([](const sim::Event& e) { std::cout << e.line << "\n"; });

    std::filesystem::path demo;
    std::string file;
    if (argc > 1) {
        file = argv[1];
    } else {
        demo = WriteDemoCursor();
        file = demo.string();
    }

    std::cout << "The arrow now:\n";
    PrintArrow(system);
    std::cout << "\nApplying " << file << "\n";
    hCurArrow = LoadCursor(NULL, IDC_ARROW);
    moxel(0, file.c_str());
    std::cout << "\nThe arrow after:\n";
    PrintArrow(system);

    std::error_code ec;
    if (!demo.empty()) std::filesystem::remove(demo, ec);
    return 0;
}
