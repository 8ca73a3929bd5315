// What the layer's model asks of a desktop: the screen and the user behind it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "win16.h"

namespace layer {

// Services that the program is prepared to see fail; a desktop may make them fail.
enum class Service { RegisterClass, CreateWindow, SetWindowPos, LoadCursor, GlobalLock, LocalAlloc };

enum class ShowState { Hidden, Normal, Iconic, Maximized };

struct MenuItem {
    UINT flags = MF_STRING;  // MF_SEPARATOR, MF_CHECKED, MF_GRAYED as appended or changed
    UINT id = 0;
    std::string text;

    bool separator() const { return (flags & MF_SEPARATOR) != 0; }
    bool checked() const { return (flags & MF_CHECKED) != 0; }
    bool grayed() const { return (flags & (MF_GRAYED | MF_DISABLED)) != 0; }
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

class Desktop {
public:
    virtual ~Desktop() = default;

    // What the machine is: its version word, the local heap's size, the arrow at start.
    virtual DWORD version() const = 0;
    virtual WORD localHeapBytes() const { return 4096; }
    virtual std::vector<BYTE> initialArrowShape() = 0;
    virtual bool fails(Service) const { return false; }

    // The screen.
    virtual void windowShown(HWND, std::string_view title, ShowState) = 0;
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

    // The user: wait for the next action and post it through the System's user side.
    // False when no user will act again; the System then ends the session.
    virtual bool waitForUser() = 0;
};

}  // namespace layer
