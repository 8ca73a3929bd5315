// The console's command line: the machine it starts and the script it runs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "console_options.h"
#include "simarrow.h"

namespace {

using Words = std::vector<std::string>;

// Hands back the parser's own result: an empty optional means the words were refused, and the
// reason is then in error.
std::optional<sim::ConsoleOptions> Parse(const Words& args, std::string& error) {
    return sim::ParseConsoleOptions(args, error);
}

TEST(ConsoleOptions, DefaultsAreThoseOfAPlainMachine) {
    std::string error;
    auto options = Parse({}, error);
    // ASSERT rather than EXPECT, since the lines below dereference options, which must not happen
    // when it is empty.
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->machine.version, layer::VersionWord(3, 10));
    // The default is also the top of the range --heap accepts: 65537 is refused further down.
    EXPECT_EQ(options->machine.localHeapBytes, 65536u);
    EXPECT_EQ(options->machine.arrowShape, sim::DrawArrow(32, 32, 1, 1));
    EXPECT_TRUE(options->machine.failing.empty());
    EXPECT_FALSE(options->previousInstance);
    EXPECT_FALSE(options->help);
    EXPECT_TRUE(options->scriptPath.empty());
}

TEST(ConsoleOptions, EachOptionSetsItsPart) {
    std::string error;
    // Both spellings are mixed on purpose, the value as the next word and after an equals sign.
    // The second --fail adds to the first instead of replacing it, so two services are expected in
    // the set.
    auto options = Parse({"--winver", "3.11", "--heap=128", "--arrow", "16x48", "--fail",
                          "globallock", "--fail=localalloc", "--previous-instance", "run.moxel"},
                         error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->machine.version, layer::VersionWord(3, 11));
    EXPECT_EQ(options->machine.localHeapBytes, 128u);
    EXPECT_EQ(options->machine.arrowShape, sim::DrawArrow(16, 48, 1, 1));
    EXPECT_EQ(options->machine.failing,
              (std::set<layer::Service>{layer::Service::GlobalLock, layer::Service::LocalAlloc}));
    EXPECT_TRUE(options->previousInstance);
    EXPECT_EQ(options->scriptPath, "run.moxel");

    // The copy that runs a second instance is told the file of the actions to repeat.
    ASSERT_TRUE(options = Parse({"--second-instance-after", "actions.txt", "run.moxel"}, error));
    EXPECT_EQ(options->replayPath, "actions.txt");
    EXPECT_EQ(options->scriptPath, "run.moxel");
    // As the last word the option has no value to take, and the error must name the option.
    EXPECT_FALSE(Parse({"--second-instance-after"}, error));
    EXPECT_NE(error.find("--second-instance-after"), std::string::npos) << error;

    // Each parse replaces the whole of options, so nothing set by the earlier command lines
    // carries over.
    ASSERT_TRUE(options = Parse({"--winver", "3.0"}, error));
    EXPECT_EQ(options->machine.version, layer::VersionWord(3, 0));
    ASSERT_TRUE(options = Parse({"--help"}, error));
    EXPECT_TRUE(options->help);
}

TEST(ConsoleOptions, EveryServiceCanBeMadeToFail) {
    using layer::Service;
    const std::pair<const char*, Service> services[] = {
        {"registerclass", Service::RegisterClass}, {"createwindow", Service::CreateWindow},
        {"setwindowpos", Service::SetWindowPos},   {"loadcursor", Service::LoadCursor},
        {"globallock", Service::GlobalLock},       {"localalloc", Service::LocalAlloc},
        {"globalalloc", Service::GlobalAlloc}};
    for (const auto& [word, service] : services) {
        std::string error;
        auto options = Parse({"--fail", word}, error);
        ASSERT_TRUE(options) << word << ": " << error;
        // The whole set is compared, so a word that also made a second service fail would be
        // caught. The table is written by hand: a new service is tested only once it has its row.
        EXPECT_EQ(options->machine.failing, std::set<Service>{service}) << word;
    }
}

struct BadCase {
    Words args;
    // A part of the expected error, looked for anywhere in it.
    const char* says;
};

TEST(ConsoleOptions, WrongValuesAreRefusedWithAReason) {
    // Versions are matched as written: 3.1 is refused although 3.10 is accepted. 65537 is one past
    // the largest heap, 12k has a letter after its digits, and 0x32 is a width of zero.
    const BadCase cases[] = {
        {{"--winver", "3.1"}, "3.0, 3.10 or 3.11"},
        {{"--winver"}, "needs a value"},
        {{"--heap", "65537"}, "0 to 65536"},
        {{"--heap", "-1"}, "0 to 65536"},
        {{"--heap", "12k"}, "0 to 65536"},
        {{"--arrow", "32"}, "WIDTHxHEIGHT"},
        {{"--arrow", "0x32"}, "WIDTHxHEIGHT"},
        {{"--arrow", "32x257"}, "WIDTHxHEIGHT"},
        {{"--fail", "getversion"}, "registerclass"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"one.moxel", "two.moxel"}, "one script only"},
    };
    for (const auto& c : cases) {
        std::string error;
        // Every row needs at least one word, because args[0] labels the failure.
        EXPECT_FALSE(Parse(c.args, error)) << c.args[0];
        EXPECT_NE(error.find(c.says), std::string::npos) << c.args[0] << ": " << error;
    }
}

}  // namespace
