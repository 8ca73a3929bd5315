// A process started with MOXEL that puts the theme's arrow back when MOXEL ends while its arrow is
// in place (SIGKILL, a crash): nothing else can, since cursors put in place are retained by the
// server beyond MOXEL's end.
//
// The guardian is a program of its own, moxel-guardian, that links no X library: it waits, small,
// for MOXEL's end, and only when it has to restore does it become moxel-restore, which does.
#pragma once

#include <memory>
#include <string>

#include <sys/types.h>

#include "server_process.h"

namespace x11 {

namespace guardian {
struct State;
}

// Where moxel-guardian is, found from where the running program is: beside it (the build tree),
// else in the guardian's installed directory. The one place that knows how the programs lie.
std::string GuardianProgram();

class Guardian {
public:
    // Starts GuardianProgram() (or `program`) for the display, named "moxel-guardian" so that
    // ending "moxel" by name does not end it. Start it before any X connection or thread exists.
    // Null when it cannot be started, the program missing among other reasons.
    static std::unique_ptr<Guardian> Start(std::string displayName);
    static std::unique_ptr<Guardian> Start(std::string displayName, const std::string& program);

    // Our end closes; the guardian acts on the last state it was told and ends. It is not waited
    // for: if it has already ended it is reaped here, otherwise it outlives us and is reaped by
    // whoever inherits it.
    ~Guardian();
    Guardian(const Guardian&) = delete;
    Guardian& operator=(const Guardian&) = delete;

    // What the guardian is told never waits for it: the state is written in place, and the
    // guardian reads only the last one, once MOXEL has ended. A guardian that is stopped, slow or
    // gone costs MOXEL nothing.
    void arrowChanged();   // the arrow in place is ours: restore it if we die
    void arrowOriginal();  // the theme's arrow is back: nothing to do if we die
    // MOXEL's window that owns its instance selection (instance.h): the arrow of the MOXEL that
    // owns it, if another, is left alone when the guardian restores.
    void instanceIs(unsigned long window);
    // The server the arrow is on, told before the first change: the guardian restores there
    // only, never on another server that has taken the display's name since.
    void serverIs(const ServerProcess& server);

    pid_t pid() const { return pid_; }

private:
    struct Unmap {
        void operator()(guardian::State* state) const;
    };
    using SharedState = std::unique_ptr<guardian::State, Unmap>;

    Guardian(int channel, pid_t pid, SharedState state)
        : channel_(channel), pid_(pid), state_(std::move(state)) {}

    int channel_;
    pid_t pid_;
    SharedState state_;
};

}  // namespace x11
