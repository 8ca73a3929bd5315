// moxel-sim: MOXEL on the simulated desktop, with a person or a script as its user.
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "console.h"
#include "console_options.h"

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

    std::ifstream script;
    if (!options->scriptPath.empty()) {
        script.open(options->scriptPath);
        if (!script) {
            std::cerr << "moxel-sim: cannot read the script " << options->scriptPath << "\n";
            return 2;
        }
    }
    std::istream& in = options->scriptPath.empty() ? std::cin : script;
    bool interactive = options->scriptPath.empty() && ::isatty(STDIN_FILENO);

    sim::SimDesktop desktop;
    std::string problem;
    auto platform = layer::Platform::Start(std::move(options->machine), desktop, problem);
    if (!platform) {
        std::cerr << "moxel-sim: " << problem << "\n";
        return 2;
    }
    sim::Console console(desktop, *platform, in, std::cout, interactive);
    return console.run(options->previousInstance);
}
