// The X11 desktop: the program's window as an icon on a real X display, its menu and dialogs
// through FLTK, and the arrow of every X client replaced through XFixes. What every real desktop
// must do is RealDesktop's.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "arrow_replace.h"
#include "arrow_watch.h"
#include "guardian.h"
#include "icon_window.h"
#include "instance.h"
#include "real_desktop.h"
#include "renewal_pace.h"
#include "session_arrow.h"

namespace x11 {

class X11Desktop : public real::RealDesktop {
public:
    // On FLTK's display, which is open. The guardian, if any, is told whose arrow is in place.
    // `instance`, if any, is this MOXEL's hold on the display (it outlives the desktop): once
    // another MOXEL has taken its place, this one says so and ends, and changes no arrow.
    // `session`, in a Wayland session (this display its Xwayland): the session's own arrow,
    // changed and put back with the X clients'.
    X11Desktop(std::string displayName, std::unique_ptr<Guardian> guardian,
               Instance* instance = nullptr,
               std::unique_ptr<wayland::SessionArrow> session = nullptr);
    ~X11Desktop() override;

    // A change of the arrow was sent whose outcome the server has not told yet: FLTK's loop reads
    // it when it comes.
    bool arrowChangePending() const { return replacer_.pending(); }

    void windowShown(HWND, std::string_view title, layer::ShowState,
                     const layer::IconResource* icon) override;
    void windowDestroyed(HWND) override;
    bool setTopmost(HWND, bool topmost) override;
    void beginMove(HWND) override;

private:
    bool endAsked() const override;
    int showMessageBox(HWND owner, std::string_view text, std::string_view caption,
                       UINT style) override;
    layer::OpenDialogAnswer showOpenDialog(const layer::OpenDialogRequest&) override;
    bool handleNextEvent() override;
    void waitEnded() override;
    bool putArrow(std::span<const BYTE> shape) override;
    bool putOriginalArrow() override;
    bool arrowOursToChange() const override { return !yielded_; }
    void tellGuardian(bool oursMayBeInPlace) override;

    struct Icon {
        std::unique_ptr<IconWindow> window;
        bool topmost = false;
    };

    Icon& iconFor(HWND hwnd, const layer::IconResource* image, std::string_view title);
    void showMenu(HWND hwnd);
    static void OnArrowInView(int fd, void* desktop);
    static void OnArrowConnection(int fd, void* desktop);
    static void PrepareArrow(void* desktop);
    static void SettleLater(void* desktop);
    static void RenewLater(void* desktop);
    static void TellNoSessionSetting(void* desktop);
    void yield();
    void instanceMoved(Window window);
    void watchArrowConnection();
    void startWatch();
    void arrowSettled();
    void serveWatch();
    void renewArrow();
    void ownWindowClosed();
    bool putSessionArrow(std::span<const BYTE> shape);
    bool putSessionOriginal();

    std::unique_ptr<Guardian> guardian_;
    Instance* instance_;
    bool yielded_ = false;  // another MOXEL is the instance: this one ends
    bool yieldTold_ = false;
    std::string displayName_;
    std::optional<ServerProcess> server_;  // FLTK's, when it can be known
    ArrowReplacer replacer_;
    std::unique_ptr<ArrowWatch> watch_;  // arrows that come into view after a change
    bool arrowPrepareAsked_ = false;
    // Once the change sent is settled, the watch looks at what is in view again: an arrow it
    // asked to reach, or to renew, meanwhile.
    bool lookAgain_ = false, renewAsked_ = false;
    RenewalPace renewalPace_;
    std::unique_ptr<wayland::SessionArrow> session_;
    bool noSettingTold_ = false;  // the box that says so, shown once
    std::map<HWND, Icon> icons_;
    int signalFd_ = -1;
    int arrowFd_ = -1;  // the replacer's connection, watched for the outcome of changes
};

}  // namespace x11
