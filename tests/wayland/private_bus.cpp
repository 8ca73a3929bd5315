/*
 * Writes a dconf service file and a bus configuration into the test's folder, then runs
 * dbus-daemon on them and waits for its address. Both files have to be complete before the daemon
 * starts. The address comes as one line on standard output, kept apart from error output, and the
 * constructor ends with either address_ or problem_ filled.
 */
#include "private_bus.h"

#include <filesystem>
#include <fstream>

#include "sway_session.h"

namespace waylandtest {

PrivateBus::PrivateBus(const std::string& folder, const std::string& runtime,
                       const std::string& home) {
    const std::string services = folder + "/services";
    std::filesystem::create_directories(services);
    std::ofstream(services + "/ca.desrt.dconf.service")
        << "[D-BUS Service]\nName=ca.desrt.dconf\nExec=/usr/libexec/dconf-service\n";
    const std::string config = folder + "/bus.conf";
    std::ofstream(config) << "<busconfig><type>session</type><listen>unix:dir=" << runtime
                          << "</listen><servicedir>" << services
                          << "</servicedir><policy context=\"default\"><allow send_destination=\"*\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
    bus_ = std::make_unique<xtest::Process>(
        std::vector<std::string>{"dbus-daemon", "--config-file=" + config, "--nofork",
                                 "--nopidfile", "--print-address=1"},
        std::vector<std::string>{"HOME=" + home, "XDG_RUNTIME_DIR=" + runtime,
                                 "XDG_CONFIG_HOME=" + home + "/.config"},
        xtest::ProcessOptions{.output = xtest::Output::Separate});
    // A daemon that has ended stops the wait too, so the newline, which shows the address to be
    // whole, is looked for again.
    Await([&] { return !bus_->running() || bus_->output().find('\n') != std::string::npos; });
    const std::string said = bus_->output();
    if (said.find('\n') == std::string::npos) {
        problem_ = "the session bus told no address: " + bus_->errorOutput();
        return;
    }
    address_ = said.substr(0, said.find('\n'));
}

}  // namespace waylandtest
