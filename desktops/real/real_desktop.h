// What every real desktop must do, written once. A real desktop (X11, Windows) derives from
// RealDesktop and writes only what is its own, the hooks below: how it shows the icon, its menu
// and its dialogs, how it reads drops and how it changes the arrow. The rules kept here:
// - Once the end has begun (ending()) no dialog is shown, each giving what closing it would give,
//   no menu opens, no drop is taken, and the wait for the user ends.
// - A drop is taken only while the program waits for its user, as the platform's shell hands
//   drops over between the program's messages, and never while a dialog of ours is open: the
//   source is refused at once and shows the user so, rather than a drop nothing would apply. The
//   files of a drop taken that come after the wait has ended wait for the next one.
// - A file handed over by a MOXEL started with it (handover.h) is dropped on the window that takes
//   drops, each in the order it came, the last one winning: at once while the program waits,
//   otherwise (a dialog of ours open, say) at the next wait. Once the end has begun none is taken,
//   and the one who handed it over is told so.
// - Every file of a drop reaches the program, which chooses among them.
// - The guardian is told that an arrow of ours may be in place before each change, so that it
//   restores however soon after it MOXEL is killed; and that none is once the original is surely
//   back, or a change failed with none of ours in place.
// - The arrow written back as it was found (byte for byte the first arrow) puts the original back,
//   the user's or the theme's own cursors, rather than a copy of it.
#pragma once

#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "desktop.h"
#include "handover.h"

namespace real {

struct StartUp;

class RealDesktop : public layer::Desktop {
public:
    // The arrow as the desktop found it at start: the machine's system arrow, by which a restore
    // is recognised.
    const std::vector<BYTE>& initialArrow() const { return initialArrow_; }

    int messageBox(HWND owner, std::string_view text, std::string_view caption,
                   UINT style) final;
    layer::OpenDialogAnswer openDialog(const layer::OpenDialogRequest&) final;
    void arrowRedrawn(std::span<const BYTE> shape) final;
    bool waitForUser(layer::User& user) final;

    // The original arrow put back at once, whatever the program does next: for endings that leave
    // no time to go through the program (a session ending, a console closing).
    void restoreNow();

protected:
    // `notInPlace`: the warning that a new arrow could not be put in place.
    RealDesktop(std::vector<BYTE> initialArrow, std::string notInPlace);

    // ---- What each real desktop writes ----

    // The end asked for from outside: a signal, the session ending, another MOXEL taking over.
    virtual bool endAsked() const = 0;
    // Its dialogs, shown and answered; asked for only before the end has begun.
    virtual int showMessageBox(HWND owner, std::string_view text, std::string_view caption,
                               UINT style) = 0;
    virtual layer::OpenDialogAnswer showOpenDialog(const layer::OpenDialogRequest&) = 0;
    // The first dialog of ours opens (true), or the last closes (false): for a desktop whose
    // platform refuses drops itself to a window that says it takes none (Windows).
    virtual void dialogsOpen(bool) {}
    // One turn of its loop: waits for the next event and handles it; false when nothing is left
    // to wait for (no window of ours is shown).
    virtual bool handleNextEvent() = 0;
    // After each wait for the user, once the program has been handed what the user did.
    virtual void waitEnded() {}
    // The arrow: a new shape put in place (false when it could not be), or the original put back
    // (true once it is surely back, or the arrow in place is none of ours to put back).
    virtual bool putArrow(std::span<const BYTE> shape) = 0;
    virtual bool putOriginalArrow() = 0;
    // Whether the arrow is ours to change now (not once another MOXEL has taken it over).
    virtual bool arrowOursToChange() const { return true; }
    // Tells the guardian, if one runs, whether an arrow of ours may be in place, to be put back
    // if MOXEL ends without doing so. Never waits for it.
    virtual void tellGuardian(bool oursMayBeInPlace) = 0;

    // ---- What the desktop's own code calls, as the user acts ----

    bool ending() const { return endAsked(); }
    // Whether a drop on the window would be taken now: the source is told so at once.
    bool takesDropsNow(HWND hwnd) const;
    // Every file of a drop taken, in order; true when the program is handed them, now or when it
    // next waits. False for a drop of no file.
    bool dropTaken(HWND hwnd, std::vector<std::string> files);
    // A file handed over by another MOXEL, its name full (IsHandableName); never waits.
    HandoverAnswer fileHandedOver(std::string name);
    // The window's system menu, when one may be shown now; otherwise null.
    const layer::Menu* menuToShow(HWND hwnd) const;
    void menuItemPicked(HWND hwnd, UINT id);
    void iconDoubleClicked(HWND hwnd);
    // The warning that a new arrow is not in place, for a change that fails after it was sent.
    void arrowNotInPlace();

private:
    friend int Run(RealDesktop& desktop, const StartUp& start);

    struct Drop {
        HWND hwnd;  // 0: the window that takes drops, once the program waits
        std::vector<std::string> files;
    };

    bool post(Drop drop);
    bool postPending();

    std::vector<BYTE> initialArrow_;
    std::string notInPlace_;
    layer::User* user_ = nullptr;  // while the program waits for its user
    bool posted_ = false;          // the program has been handed something during this wait
    int dialogsOpen_ = 0;
    std::deque<Drop> pending_;  // in the order they came
    bool oursMayBeInPlace_ = false;  // the guardian restores
};

}  // namespace real
