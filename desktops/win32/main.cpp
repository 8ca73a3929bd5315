// moxel.exe: MOXEL on Windows, where it changes the arrow of every application.
#include <memory>
#include <optional>
#include <string>

#include "arrow_record.h"
#include "instance_link.h"
#include "moxel_command_line.h"
#include "native/command_line.h"
#include "native/dialogs.h"
#include "native/guardian.h"
#include "native/icon_window.h"
#include "native/process.h"
#include "start.h"
#include "system_arrow.h"
#include "win32desktop.h"

namespace {

// One MOXEL a session, found by this name.
constexpr const char* kInstanceName = "MOXEL";
constexpr const char* kGuardianProgram = "moxel-guardian.exe";
// The caption of the box that shows what a console would, where there is none.
constexpr const char* kProgramName = "moxel";

constexpr const char* kAbout =
    "Runs MOXEL, which changes the arrow of every application. Click its icon for its menu;\n"
    "drop a .CUR file on it, or choose one with File, to make it the arrow.\n";

}  // namespace

// Answers the command line first: help, version and usage errors return before the process looks
// for another MOXEL or changes anything. What follows settles in turn whether this is the
// session's MOXEL, its arrow record and its guardian, and only then builds the desktop that
// real::Run works on.
int main() {
    const moxelcli::Command command = moxelcli::Parse(native::CommandLineArguments());
    switch (command.action) {
    case moxelcli::Command::Action::Help:
        native::WriteForUser(native::Stream::Output, moxelcli::HelpText(kAbout), kProgramName);
        return 0;
    case moxelcli::Command::Action::Version:
        native::WriteForUser(native::Stream::Output, moxelcli::VersionText(), kProgramName);
        return 0;
    case moxelcli::Command::Action::UsageError:
        native::WriteForUser(native::Stream::Error, moxelcli::UsageErrorText(command.problem),
                             kProgramName);
        return moxelcli::kUsageStatus;
    case moxelcli::Command::Action::Run: break;
    }

    // native::WakeMainThread posts to the thread noted here and does nothing while none is noted,
    // so this has to run on the thread that will run the message loop.
    native::RememberMainThread();
    std::optional<win32::ArrowRecord> record = win32::ArrowRecord::FromEnvironment();
    bool another = native::AnotherInstanceRuns(kInstanceName);
    std::optional<std::string> file = command.file;
    // The session's MOXEL is handed the file, if there is one.
    if (another && file) {
        win32::InstanceLink link(kInstanceName);
        real::Handover handover = real::HandOver(link, *file);
        switch (handover.outcome) {
        case real::Handover::Outcome::HandedOver: return 0;
        case real::Handover::Outcome::NotApplied: return 1;
        case real::Handover::Outcome::RunAsInstance:
            // From here on this process counts as the session's MOXEL: it writes the record,
            // starts a guardian and opens the file the handover gave back.
            another = false;
            file = std::move(handover.file);
            break;
        }
    }
    std::vector<BYTE> initial = win32::InitialArrow();
    // Without a record the start goes on. With one, only the session's MOXEL writes it, and a
    // failure ends the program before a guardian runs or a desktop exists.
    if (record && !another && !record->initial(initial)) {
        native::ShowMessageBox(nullptr,
                               "MOXEL cannot write its arrow record to " + record->path() + ".",
                               "WARNING", MB_ICONSTOP);
        return 1;
    }

    // A second MOXEL changes nothing and needs no guardian.
    std::unique_ptr<native::GuardianLink> guardian;
    // Started before the desktop is built. Start waits for the go-between to end, which can hold
    // this line for up to a minute.
    if (!another)
        guardian = native::GuardianLink::Start(native::ProgramFolder() + "\\" + kGuardianProgram);
    real::StartUp start;
    // A second MOXEL has no guardian either, but lacks none: only a failed start counts as
    // missing.
    start.guardianMissing = !another && guardian == nullptr;
    start.previousInstance = another;
    start.file = file;
    // The desktop takes over all three; `record` and `guardian` are not to be used after this
    // line.
    win32::Win32Desktop desktop(std::move(initial), std::move(record), std::move(guardian));
    return real::Run(desktop, start);
}
