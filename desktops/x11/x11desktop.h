// The X11 desktop: the program's window as an icon on a real X display, its menu and dialogs
// through FLTK, and the arrow of every X client replaced through XFixes.
#pragma once

#include <X11/Xlib.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "arrow_replace.h"
#include "desktop.h"
#include "guardian.h"
#include "icon_window.h"
#include "system.h"

namespace x11 {

class X11Desktop : public layer::Desktop {
public:
    // On FLTK's display, which is open. The guardian, if any, is told whose arrow is in place.
    X11Desktop(std::string displayName, std::unique_ptr<Guardian> guardian);
    ~X11Desktop() override;

    // The System the user's actions go to; set once it exists.
    void attach(layer::System& system) { system_ = &system; }

    DWORD version() const override;
    std::vector<BYTE> initialArrowShape() override { return initialShape_; }

    void windowShown(HWND, std::string_view title, layer::ShowState) override;
    void windowDestroyed(HWND) override;
    void menuItemChanged(HWND, const layer::MenuItem&) override {}
    bool setTopmost(HWND, bool topmost) override;
    void acceptDrops(HWND) override;
    void beginMove(HWND) override;
    int messageBox(HWND owner, std::string_view text, std::string_view caption,
                   UINT style) override;
    layer::OpenDialogAnswer openDialog(const layer::OpenDialogRequest&) override;
    void arrowRedrawn(std::span<const BYTE> shape) override;
    bool waitForUser() override;

    // Whether the icon of `hwnd` is on the screen, and kept above other windows.
    bool iconShown(HWND) const;
    bool iconTopmost(HWND) const;

private:
    struct Icon {
        std::unique_ptr<IconWindow> window;
        bool topmost = false;
        bool takesDrops = false;
    };

    Icon& iconFor(HWND hwnd);
    void showMenu(HWND hwnd);
    void applyTopmost(Icon& icon);
    bool ending();

    std::string displayName_;
    std::unique_ptr<Guardian> guardian_;
    ArrowReplacer replacer_;
    std::vector<BYTE> initialShape_;
    layer::System* system_ = nullptr;
    std::map<HWND, Icon> icons_;
    bool posted_ = false;
    int signalFd_ = -1;
};

}  // namespace x11
