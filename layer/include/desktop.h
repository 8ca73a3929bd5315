// The second face of the layer: the desktop, which is the screen and the user behind it. The
// model tells the desktop what to show; the desktop hands the user's actions to the model's
// user side while the program waits for them.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "resources.h"
#include "win16.h"

namespace layer {

enum class ShowState { Hidden, Normal, Iconic, Maximized };

// A window as the user sees it.
struct Window {
    HWND hwnd = 0;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    ShowState show = ShowState::Hidden;
    bool topmost = false;

    bool iconic() const { return show == ShowState::Iconic; }
    bool acceptsFiles() const { return (exStyle & WS_EX_ACCEPTFILES) != 0; }
};

struct MenuItem {
    UINT flags = MF_STRING;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED as appended or changed
    UINT id = 0;
    std::string text;

    bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool checked() const { return (flags & MF_CHECKED) != 0; }
    bool grayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
};

struct Menu {
    HWND owner = 0;
    std::vector<MenuItem> items;

    // The item with this identifier; separators have none.
    const MenuItem* find(UINT id) const;
    MenuItem* find(UINT id);
};

struct OpenDialogRequest {
    HWND owner = 0;
    std::string title;
    std::string initialName;
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    DWORD filterIndex = 0;                                     // 1-based, as in the record
    DWORD flags = 0;
};

struct OpenDialogAnswer {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    std::string path;  // with Chosen
    DWORD error = 0;   // with Failed: the extended error code
};

// The user's side of the model: what a user sees of the windows, and what a user does to them.
class User {
public:
    virtual std::vector<HWND> windows() const = 0;
    virtual const Window* window(HWND hwnd) const = 0;
    virtual const Menu* systemMenuOf(HWND hwnd) const = 0;
    // The arrow's shape data as it is now.
    virtual std::span<const BYTE> arrowShape() const = 0;

    // Each posts what the platform would post; false when the window would not take it.
    virtual bool chooseSystemMenuItem(HWND hwnd, UINT id) = 0;
    virtual bool doubleClickIcon(HWND hwnd) = 0;
    virtual bool dropFiles(HWND hwnd, std::vector<std::string> paths) = 0;

protected:
    ~User() = default;
};

class Desktop {
public:
    virtual ~Desktop() = default;

    // The screen. `icon` is the window's class icon, or null.
    virtual void windowShown(HWND, std::string_view title, ShowState, const IconResource* icon) = 0;
    virtual void windowDestroyed(HWND) {}
    virtual void menuItemAppended(HWND, const MenuItem&) {}
    virtual void menuItemChanged(HWND, const MenuItem&) {}
    virtual bool setTopmost(HWND, bool topmost) = 0;  // false when the desktop could not do it
    virtual void acceptDrops(HWND) {}
    virtual void beginMove(HWND) {}
    virtual int messageBox(HWND owner, std::string_view text, std::string_view caption,
                           UINT style) = 0;
    virtual OpenDialogAnswer openDialog(const OpenDialogRequest&) = 0;

    // The cursor: hidden, then drawn again from the arrow's shape data.
    virtual void cursorHidden() {}
    virtual void arrowRedrawn(std::span<const BYTE> shape) = 0;

    // The user: wait for the next action and hand it to `user`, which posts it. False when no
    // user will act again; the model then ends the session.
    virtual bool waitForUser(User& user) = 0;
};

}  // namespace layer
