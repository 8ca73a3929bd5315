/*
 * Gathers what identifies the machine and the build: processor, cores, kernel, X server, compiler,
 * build type and UTC time. DescribeMachine fills the fields in turn from /proc, system calls, the
 * Xvfb program and build macros. A processor or server that cannot be told becomes "unknown" and
 * does not stop the record.
 */
#include "machine.h"

#include <chrono>
#include <ctime>
#include <fstream>
#include <sstream>

#include <X11/Xlib.h>
#include <sys/utsname.h>
#include <unistd.h>

#include "process.h"
#include "xserver.h"

namespace bench {

namespace {

using namespace std::chrono_literals;

// Empty when no line matches, which both callers take as not found.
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

std::string XvfbVersion(const std::string& display) {
    // The version is looked for on the error stream, so that stream is kept apart from the output.
    xtest::Process xvfb({"Xvfb", "-version"}, {}, {.output = xtest::Output::Separate});
    xvfb.wait(5s);
    const std::string said = FirstLine(xvfb.errorOutput(), "X Server");
    if (!said.empty()) return said;
    xtest::DisplayPtr dpy = xtest::OpenDisplay(display);
    if (!dpy) return "unknown";
    // X.Org's vendor release 12101007 is its server 21.1.7.
    const int r = VendorRelease(dpy.get());
    // For 12101007: 121 % 100 gives 21, 12101 % 100 gives 1, and the last three digits give 7.
    return std::string(ServerVendor(dpy.get())) + ", release " + std::to_string(r / 100000 % 100) +
           "." + std::to_string(r / 1000 % 100) + "." + std::to_string(r % 1000) +
           " (as the server says; this Xvfb does not know -version)";
}

}  // namespace

Machine DescribeMachine(const std::string& display) {
    Machine m;
    m.cpu = CpuModel();
    m.cores = std::to_string(::sysconf(_SC_NPROCESSORS_ONLN));
    utsname host{};
    ::uname(&host);
    m.kernel = host.release;
    m.xvfb = XvfbVersion(display);
    m.compiler = MOXEL_BENCH_COMPILER;
    m.buildType = MOXEL_BENCH_BUILD_TYPE;
    if (m.buildType.empty()) m.buildType = "none";
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    char date[32];
    std::strftime(date, sizeof date, "%Y-%m-%d %H:%M UTC", std::gmtime(&now));
    m.date = date;
    return m;
}

}  // namespace bench
