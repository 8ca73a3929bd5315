// Starting the platform: the machine checked, the model put on it with its desktop, and the
// program's instances run on it.
#pragma once

#include <memory>
#include <span>
#include <string>

#include "desktop.h"
#include "machine.h"

namespace layer {

class System;

class Platform {
public:
    // The platform on `machine`, showing itself through `desktop`, which must outlive it. Null,
    // with `error` saying why, when the machine cannot be modelled (MachineProblem). While it
    // lives, the program's service calls work on it; one platform runs at a time.
    static std::unique_ptr<Platform> Start(Machine machine, Desktop& desktop, std::string& error);
    ~Platform();
    Platform(const Platform&) = delete;
    Platform& operator=(const Platform&) = delete;

    // Loads one instance of the program and calls its WinMain; returns its exit code. The
    // instance sees the newest instance still running as hPrevInstance; `pretendPrevious` makes
    // it see one even when none runs.
    int runInstance(bool pretendPrevious = false);

    // The instance run next starts with `path` dropped on it, as a desktop's user would drop it
    // once its icon shows: the first time that instance waits for its user (GetMessage finds
    // nothing queued), before the desktop is asked, the file is dropped on its window that takes
    // drops (the same WM_DROPFILES as User::dropFiles, so the same checks and message boxes).
    // It is dropped once, then forgotten; and forgotten as well when that instance ends without
    // waiting (a second instance, one that cannot start) or when no window of it takes drops.
    // A relative path is taken from the current directory as it is now, and made absolute, as
    // the paths of a drop are.
    void dropAtStart(std::string path);

    // Runs a further instance with a data segment of its own, as the platform gave each instance:
    // in a process of its own, on a copy of the machine that ends with it, so that nothing it
    // does to the program's data reaches the instances already running. Returns its exit code
    // (its low eight bits), or -1 when it could not be started.
    //
    // The copy is made by fork(). Windows has none, and the program's data and the machine live
    // in this process, where no copy of them can be made: on Windows this runs nothing and
    // returns -1 (CanRunInstanceApart says so beforehand). There the copy must be made by whoever
    // can make the machine again: moxel-sim starts itself anew and repeats the actions so far
    // (sim::Console::runApartWith).
    int runInstanceApart();
    static bool CanRunInstanceApart();

    // The user's side, for whoever plays the user: the desktop is handed it while it waits.
    User& user();
    const User& user() const;

private:
    explicit Platform(std::unique_ptr<System> system);
    std::unique_ptr<System> system_;
};

}  // namespace layer
