// The table of the program's data against the program's own object files, and the reset that
// puts the data back as it was loaded.
#include <gtest/gtest.h>

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "fileopen.h"
#include "moxel.h"
#include "program_data.h"
#include "scenario.h"

namespace {

struct Symbol {
    std::string name;  // demangled
    char type;         // nm's letter
};

// nm's letters for data a program can write: uninitialised (B), initialised (D), small (G, S),
// common (C), weak (V) and unique (u) objects; lower case for local ones.
bool IsWritableData(char type) { return std::strchr("BbDdGgSsCVu", type) != nullptr; }

// Data the compiler and its sanitizers add: theirs are reserved names (a leading underscore or a
// dot, or two underscores), and the ABI's special names for types (_ZT: typeinfo and virtual
// tables). The program's own C++ names are mangled as _Z followed by a digit or L, N or Z.
bool IsTheImplementations(std::string_view name) {
    if (name.starts_with("_ZT")) return true;
    if (name.starts_with("_Z")) return false;
    return name.starts_with('_') || name.starts_with('.') || name.find("__") != std::string_view::npos;
}

std::string Demangled(const std::string& name) {
    if (!name.starts_with("_Z")) return name;
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> plain(
        abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status), &std::free);
    return status == 0 && plain ? std::string(plain.get()) : name;
}

std::vector<std::string> ProgramObjects() {
    std::vector<std::string> objects;
    std::istringstream list(MOXEL_PROGRAM_OBJECTS);
    for (std::string object; std::getline(list, object, '|');)
        if (!object.empty()) objects.push_back(object);
    return objects;
}

// The writable data the program's object files define, as nm lists them (-P: name, type,
// value, size). The build tree's paths hold no quote, so quoting each is enough for the shell.
std::vector<Symbol> ProgramDataSymbols() {
    std::string command = "'" MOXEL_NM "' -P";
    for (const std::string& object : ProgramObjects()) command += " '" + object + "'";
    std::unique_ptr<FILE, decltype(&::pclose)> nm(::popen(command.c_str(), "r"), &::pclose);
    if (!nm) {
        ADD_FAILURE() << "cannot run " << command;
        return {};
    }
    std::string output;
    char chunk[4096];
    for (std::size_t got; (got = std::fread(chunk, 1, sizeof chunk, nm.get())) > 0;)
        output.append(chunk, got);
    const int status = ::pclose(nm.release());
    EXPECT_EQ(status, 0) << command;

    std::vector<Symbol> symbols;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string name, type;
        if (!(fields >> name >> type) || type.size() != 1) continue;  // a file's heading
        if (!IsWritableData(type[0]) || IsTheImplementations(name)) continue;
        symbols.push_back({Demangled(name), type[0]});
    }
    return symbols;
}

// nm runs on the build machine, through the shell; a Windows test program has neither. The table
// is the same source in every build, and the native builds hold it to the objects.
#ifdef _WIN32
#define SKIP_WITHOUT_NM() GTEST_SKIP() << "nm and a POSIX shell are not there for a Windows program"
#else
#define SKIP_WITHOUT_NM() static_cast<void>(0)
#endif

TEST(ProgramData, EveryWritableObjectOfTheProgramIsInTheTable) {
    SKIP_WITHOUT_NM();
    std::set<std::string, std::less<>> table;
    for (const program::DataObject& object : program::Data()) table.emplace(object.name);
    std::string missing;
    for (const Symbol& symbol : ProgramDataSymbols())
        if (!table.contains(symbol.name))
            missing += "\n  " + symbol.name + " (nm type " + symbol.type + ")";
    EXPECT_TRUE(missing.empty())
        << "writable data of the program that a new instance would get from the last one:"
        << missing
        << "\nPut each in the table of tests/support/program_data.cpp, or make it const if "
           "the program only reads it; a static one must be given a name the table can reach.";
}

TEST(ProgramData, EveryObjectOfTheTableIsWritableDataOfTheProgram) {
    SKIP_WITHOUT_NM();
    std::map<std::string, char> symbols;
    for (const Symbol& symbol : ProgramDataSymbols()) symbols[symbol.name] = symbol.type;
    for (const program::DataObject& object : program::Data())
        EXPECT_TRUE(symbols.contains(std::string(object.name)))
            << object.name << " is not among the program's writable data";
}

TEST(ProgramData, AnImagePutsBackTheBytesTheObjectsHadWhenItWasTaken) {
    int initialised = 7;
    char zeroed[5] = {};
    const char* pointer = "at load";
    const program::DataObject objects[] = {{"initialised", &initialised, sizeof initialised},
                                           {"zeroed", zeroed, sizeof zeroed},
                                           {"pointer", &pointer, sizeof pointer}};
    const program::DataImage image(objects);
    initialised = 8;
    std::memcpy(zeroed, "used", sizeof zeroed);
    pointer = nullptr;

    image.restore();
    EXPECT_EQ(initialised, 7);
    EXPECT_TRUE(std::all_of(std::begin(zeroed), std::end(zeroed), [](char c) { return c == 0; }));
    EXPECT_STREQ(pointer, "at load");
}

// What the program leaves uninitialised is zero at load, and so after every reset.
TEST(ProgramData, TheResetZeroesTheProgramsUninitialisedData) {
    SKIP_WITHOUT_NM();
    std::map<std::string, char> types;
    for (const Symbol& symbol : ProgramDataSymbols()) types[symbol.name] = symbol.type;
    for (const program::DataObject& object : program::Data())
        std::memset(object.address, 0xA5, object.size);

    program::LoadFreshInstance();

    for (const program::DataObject& object : program::Data()) {
        SCOPED_TRACE(object.name);
        const char type = types[std::string(object.name)];
        if (type != 'B' && type != 'b') continue;
        const auto* bytes = static_cast<const unsigned char*>(object.address);
        EXPECT_TRUE(std::all_of(bytes, bytes + object.size, [](unsigned char b) { return b == 0; }));
    }
    EXPECT_EQ(Top, 0);
    EXPECT_EQ(lpArrow, nullptr);
    EXPECT_EQ(size, 0);
    EXPECT_STREQ(szName, "");
}

// The path chosen in one instance is the initial name of the next one's dialog, unless the
// new instance gets data of its own.
TEST(ProgramData, ANewInstanceDoesNotOpenTheDialogOnTheLastInstancesChoice) {
    std::vector<std::string> initialNames;
    auto answerer = [&](const layer::OpenDialogRequest& request) {
        initialNames.push_back(request.initialName);
        return layer::OpenDialogAnswer{layer::OpenDialogAnswer::Kind::Cancelled, "", 0};
    };
    auto chooseFile = [](layer::System& sys, HWND h) {
        EXPECT_TRUE(sys.chooseSystemMenuItem(h, IDM_FILE));
    };
    {
        program::Scenario first;
        const std::string chosen = first.cursorFile("chosen.cur", fixtures::Pattern(1));
        first.machine.desktop.addDialogAnswer({layer::OpenDialogAnswer::Kind::Chosen, chosen, 0});
        first.then(chooseFile);
        EXPECT_EQ(first.run(), 0);
        ASSERT_STREQ(szName, chosen.c_str());
    }
    program::Scenario second;
    second.machine.desktop.setDialogAnswerer(answerer);
    second.then(chooseFile);
    EXPECT_EQ(second.run(), 0);
    EXPECT_EQ(initialNames, std::vector<std::string>{""});
}

}  // namespace
