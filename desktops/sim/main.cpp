// moxel-sim: MOXEL on the simulated desktop, with a person or a script as its user.
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console.h"
#include "console_options.h"
#include "moxel_version.h"
#include "second_instance.h"

// Returns 2 for a bad command line, an unreadable script or a platform that does not start, 0
// after help or version, and otherwise what the console returns.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = sim::ParseConsoleOptions(args, error);
    if (!options) {
        std::cerr << "moxel-sim: " << error << "\nmoxel-sim --help lists the options.\n";
        return 2;
    }
    if (options->help) {
        std::cout << sim::kConsoleUsage;
        return 0;
    }
    if (options->version) {
        std::cout << "moxel-sim " << kMoxelVersion << "\n";
        return 0;
    }

    // The copy that runs a second instance reads the actions to repeat, not the user's.
    const std::string& inputPath =
        options->replayPath.empty() ? options->scriptPath : options->replayPath;
    // Declared out here because `in` may refer to it until the console has finished.
    std::ifstream script;
    if (!inputPath.empty()) {
        script.open(inputPath);
        if (!script) {
            std::cerr << "moxel-sim: cannot read the script " << inputPath << "\n";
            return 2;
        }
    }
    std::istream& in = inputPath.empty() ? std::cin : script;
    // A script is not interactive, and neither is standard input from a pipe or a file.
    bool interactive = inputPath.empty() && ::isatty(STDIN_FILENO);

    // Declared before the platform and the console that use it, so it is destroyed after them.
    sim::SimDesktop desktop;
    std::string problem;
    // The machine is moved out of the options here and must not be read from them afterwards; the
    // other options stay valid.
    auto platform = layer::Platform::Start(std::move(options->machine), desktop, problem);
    if (!platform) {
        std::cerr << "moxel-sim: " << problem << "\n";
        return 2;
    }
    sim::Console console(desktop, *platform, in, std::cout, interactive);
    if (!options->replayPath.empty()) console.replayThenRunSecondInstance(options->previousInstance);
    // The runner gets the arguments as they were given, since a copy has to start with the same
    // machine.
    console.runApartWith(sim::SecondInstanceRunner(args));
    return console.run(options->previousInstance);
}
