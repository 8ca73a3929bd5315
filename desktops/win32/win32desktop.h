// The Windows desktop: the program's window as a small popup holding its icon, its menu and
// dialogs as Windows' own, drops through the shell, and the arrow of every application replaced
// through SetSystemCursor. What every real desktop must do is RealDesktop's. Only layer headers
// and our native ones: no <windows.h> here.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "arrow_record.h"
#include "native/guardian.h"
#include "native/icon_window.h"
#include "real_desktop.h"

namespace win32 {

class Win32Desktop : public real::RealDesktop {
public:
    // The size of the user's cursors now, for the screen the icon's window is on (null before
    // there is one).
    using CursorSizeSource = std::function<int(const void* iconWindow)>;

    // `initialShape` is the arrow as it is now; with `record`, arrows are recorded there instead
    // of being given to Windows. The guardian, if any, is told whose arrow is in place. Each
    // arrow is shown at the size `cursorSize` gives (by default Windows' own, UserCursorSizeAt
    // the icon's DPI), scaled by whole pixels.
    Win32Desktop(std::vector<BYTE> initialShape, std::optional<ArrowRecord> record,
                 std::unique_ptr<native::GuardianLink> guardian,
                 CursorSizeSource cursorSize = {});
    ~Win32Desktop() override;

    // The DPI or the user's pointer size may have changed (WM_DPICHANGED, WM_SETTINGCHANGE): an
    // arrow of ours in place is made again at the size now, when its side changes.
    void cursorSizeMayHaveChanged();

    void windowShown(HWND, std::string_view title, layer::ShowState,
                     const layer::IconResource* icon) override;
    void windowDestroyed(HWND) override;
    bool setTopmost(HWND, bool topmost) override;
    void acceptDrops(HWND) override;
    void beginMove(HWND) override;

private:
    struct Icon {
        std::unique_ptr<native::IconWindow> window;
        bool topmost = false;
        bool takesDrops = false;
    };

    bool endAsked() const override;
    int showMessageBox(HWND owner, std::string_view text, std::string_view caption,
                       UINT style) override;
    layer::OpenDialogAnswer showOpenDialog(const layer::OpenDialogRequest&) override;
    // While a dialog is open the icon takes no drops, and the user sees so.
    void dialogsOpen(bool open) override;
    bool handleNextEvent() override;
    bool putArrow(std::span<const BYTE> shape) override;
    bool putOriginalArrow() override;
    void tellGuardian(bool oursMayBeInPlace) override;

    native::IconEvents eventsFor(HWND hwnd);
    void showMenu(HWND hwnd);
    void* ownerOf(HWND hwnd) const;

    int cursorSizeNow() const;
    bool putScaled(std::span<const BYTE> shape, int size);

    std::optional<ArrowRecord> record_;
    std::unique_ptr<native::GuardianLink> guardian_;
    CursorSizeSource cursorSize_;
    std::vector<BYTE> ours_;  // the program's shape of the arrow in place; empty for none
    int shownSize_ = 0;       // the cursor size it was made at
    std::map<HWND, Icon> icons_;
    bool endAsked_ = false;  // closed from outside, or the session ends
};

}  // namespace win32
