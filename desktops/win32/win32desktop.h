// The Windows desktop: the program's window as a small popup holding its icon, its menu and
// dialogs as Windows' own, drops through the shell, and the arrow of every application replaced
// through SetSystemCursor. Only layer headers and our native ones: no <windows.h> here.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "arrow_record.h"
#include "desktop.h"
#include "native/guardian.h"
#include "native/icon_window.h"

namespace win32 {

class Win32Desktop : public layer::Desktop {
public:
    // `initialShape` is the arrow as it is now; with `record`, arrows are recorded there instead
    // of being given to Windows. The guardian, if any, is told whose arrow is in place.
    Win32Desktop(std::vector<BYTE> initialShape, std::optional<ArrowRecord> record,
                 std::unique_ptr<native::GuardianLink> guardian);
    ~Win32Desktop() override;

    void windowShown(HWND, std::string_view title, layer::ShowState,
                     const layer::IconResource* icon) override;
    void windowDestroyed(HWND) override;
    bool setTopmost(HWND, bool topmost) override;
    void acceptDrops(HWND) override;
    void beginMove(HWND) override;
    int messageBox(HWND owner, std::string_view text, std::string_view caption,
                   UINT style) override;
    layer::OpenDialogAnswer openDialog(const layer::OpenDialogRequest&) override;
    void arrowRedrawn(std::span<const BYTE> shape) override;
    bool waitForUser(layer::User& user) override;

    // The user's cursors put back at once, whatever the program does next: for endings that
    // leave no time to go through the program (the session ending, a console closing).
    void restoreNow();

private:
    struct Icon {
        std::unique_ptr<native::IconWindow> window;
        bool topmost = false;
        bool takesDrops = false;
    };

    native::IconEvents eventsFor(HWND hwnd);
    void showMenu(HWND hwnd);
    void dropped(HWND hwnd, std::vector<std::string> files);
    void* ownerOf(HWND hwnd) const;
    // While a dialog is open the icon takes no drops, and the user sees so.
    void dropsWhileDialog(bool open);
    bool putOriginalBack();
    bool ending() const;

    std::vector<BYTE> initialShape_;
    std::optional<ArrowRecord> record_;
    std::unique_ptr<native::GuardianLink> guardian_;
    std::map<HWND, Icon> icons_;
    layer::User* user_ = nullptr;  // while the program waits for its user
    bool posted_ = false;
    bool endAsked_ = false;     // closed from outside, or the session ends
    bool oursInPlace_ = false;  // an arrow of ours may be in place: the guardian restores
};

}  // namespace win32
