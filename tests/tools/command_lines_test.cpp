// The command lines of the programs built here, as each decided: --version and --help on standard
// output with 0, a usage error on standard error with 2, and moxel's own cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "named_cases.h"
#include "run_program.h"

namespace {

using named_cases::PrintTo;

const std::string kVersion = MOXEL_PROJECT_VERSION;

struct Program {
    const char* name;
    const char* path;
};

const Program kMkcur{"mkcur", MOXEL_MKCUR};
const Program kMoxelSim{"moxel-sim", MOXEL_SIM};
#ifdef MOXEL_PROGRAM
const Program kMoxel{"moxel", MOXEL_PROGRAM};
#endif

// Where moxel finds its X display, on the desktops that have one.
enum class Display { AsItIs, Unset, Unreachable };

using Outcome = fixtures::Ran;

// Turns the display choice into environment changes for fixtures::RunProgram: a bare DISPLAY
// removes the variable, DISPLAY=:65535 sets it, and an empty list leaves it as inherited.
Outcome RunProgram(const Program& program, const std::vector<std::string>& args, Display display) {
    std::vector<std::string> environment;
    if (display == Display::Unset) environment = {"DISPLAY"};
    if (display == Display::Unreachable) environment = {"DISPLAY=:65535"};
    return fixtures::RunProgram(program.path, args, environment);
}

// Two lines, the problem and then the pointer to --help. For mkcur and --bogus: "mkcur: unknown
// option --bogus", then "mkcur --help lists the options."
std::string UsageError(const Program& program, const std::string& problem) {
    return std::string(program.name) + ": " + problem + "\n" + program.name +
           " --help lists the options.\n";
}

// Cases() fills this by position, so the order of the members matters: swapping two of the same
// type, such as the bools, would still compile and change what the cases mean.
struct CommandLineCase {
    std::string name;  // empty: the program's name and its one argument
    Program program;
    std::vector<std::string> args;
    int status;
    std::string out;  // exactly, or what it starts with when `outStarts`
    bool outStarts;
    std::string err;  // exactly, or what it starts with when `errStarts`
    bool errStarts = false;
    Display display = Display::AsItIs;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, AnswersAsDecided) {
    const CommandLineCase& c = GetParam();
    const Outcome run = RunProgram(c.program, c.args, c.display);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    // Comparing a prefix of c.out's length leaves the rest of a help text free to change; an
    // output shorter than that fails, since substr then gives less.
    if (c.outStarts)
        EXPECT_EQ(run.out.substr(0, c.out.size()), c.out) << run.out;
    else
        EXPECT_EQ(run.out, c.out);
    if (c.errStarts)
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err) << run.err;
    else
        EXPECT_EQ(run.err, c.err);
}

std::vector<CommandLineCase> Cases() {
    std::vector<CommandLineCase> cases;
    std::vector<Program> programs{kMkcur, kMoxelSim};
#ifdef MOXEL_PROGRAM
    programs.push_back(kMoxel);
#endif
    // Three cases a program: 6 in all for the two tools, 9 where moxel is built too.
    for (const Program& p : programs) {
        // moxel's need no display: on X, DISPLAY is taken away from them.
        cases.push_back({"", p, {"--version"}, 0, std::string(p.name) + " " + kVersion + "\n",
                         false, "", false, Display::Unset});
        cases.push_back({"", p, {"--help"}, 0, std::string("usage: ") + p.name + " ", true, "",
                         false, Display::Unset});
        cases.push_back({"", p, {"--bogus"}, 2, "", false, UsageError(p, "unknown option --bogus"),
                         false, Display::Unset});
    }
#ifdef MOXEL_PROGRAM
    cases.push_back({"moxel_h", kMoxel, {"-h"}, 0, "usage: moxel [--help | --version] [--] [FILE.cur]\n",
                     true, "", false, Display::Unset});
    cases.push_back({"moxel_twoFiles", kMoxel, {"a.cur", "b.cur"}, 2, "", false,
                     UsageError(kMoxel, "one file only, not both a.cur and b.cur"), false, Display::Unset});
    cases.push_back({"moxel_anUnknownOptionAfterAFile", kMoxel, {"a.cur", "-x"}, 2, "", false,
                     UsageError(kMoxel, "unknown option -x"), false, Display::Unset});
    // After -- both words are file names, so --help counts as a second file instead of printing
    // the help.
    cases.push_back({"moxel_twoFilesAfterTheOptionsEnd", kMoxel, {"--", "-x", "--help"}, 2, "", false,
                     UsageError(kMoxel, "one file only, not both -x and --help"), false, Display::Unset});
#ifndef _WIN32
    // The name is spelled out because Named() would otherwise call front() on an empty argument
    // list.
    cases.push_back({"moxel_noDisplay", kMoxel, {}, 2, "", false, "moxel: no X display", true,
                     Display::Unset});
    cases.push_back({"moxel_aFileAndNoDisplay", kMoxel, {"hand.cur"}, 2, "", false,
                     "moxel: no X display", true, Display::Unset});
    // The -- makes --version a file name, so the run gets as far as the display and fails there,
    // instead of printing the version with 0.
    cases.push_back({"moxel_aFileNamedAsAnOptionAndNoDisplay", kMoxel, {"--", "--version"}, 2, "",
                     false, "moxel: no X display", true, Display::Unset});
    // The message echoes the DISPLAY value that RunProgram sets, so this text and the one there
    // change together.
    cases.push_back({"moxel_aDisplayThatCannotBeOpened", kMoxel, {}, 2, "", false,
                     "moxel: cannot open the X display :65535\n", false, Display::Unreachable});
#endif
#endif
    return cases;
}

// An empty name becomes the program's name and its first argument joined, such as mkcur--version,
// which keeps the cases of the loop in Cases() distinct.
std::vector<CommandLineCase> Named(std::vector<CommandLineCase> cases) {
    for (CommandLineCase& c : cases)
        if (c.name.empty()) c.name = std::string(c.program.name) + c.args.front();
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandLine, testing::ValuesIn(Named(Cases())),
                         named_cases::ByName());

}  // namespace
