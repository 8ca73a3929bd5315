// The program's window as Windows shows it: a 32 x 32 popup (at 96 DPI, in proportion at more)
// holding the icon at the lower left of the work area, out of the task bar, which a click opens
// the menu of, which can be dragged and takes dropped files.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "icon_look.h"

namespace native {

// The platform's icon size, shared with every desktop.
inline constexpr int kIconSide = icon_look::kSide;

// What the window hears from the user and from Windows.
struct IconEvents {
    std::function<void()> click;  // a single click: the menu
    std::function<void()> doubleClick;
    std::function<void(std::vector<std::string> files)> drop;  // UTF-8 names, as dropped
    // A name another MOXEL hands over (instance_handover.h), nothing for data that is none; the
    // answer goes back as WM_COPYDATA's result.
    std::function<long(std::optional<std::string> name)> handover;
    std::function<void()> close;       // asked to close from outside (taskkill, WM_CLOSE)
    std::function<void()> sessionEnd;  // Windows ends the session: after this, nothing runs
    // The screen's DPI or a setting changed (WM_DPICHANGED, WM_SETTINGCHANGE): the size of the
    // user's cursors may be another.
    std::function<void()> metricsChanged;
};

struct MenuEntry {
    unsigned id = 0;
    std::string text;  // UTF-8, with its & mnemonic
    bool separator = false;
    bool checked = false;
    bool grayed = false;
};

class IconWindow {
public:
    // Shown at once without taking the focus; `pixels` are kIconSide x kIconSide, 0xRRGGBB, top
    // row first. Null when Windows makes no window.
    static std::unique_ptr<IconWindow> Create(std::string_view title,
                                              std::span<const std::uint32_t> pixels, bool topmost,
                                              IconEvents events);
    ~IconWindow();
    IconWindow(const IconWindow&) = delete;
    IconWindow& operator=(const IconWindow&) = delete;

    void setTitle(std::string_view title);
    bool setTopmost(bool topmost);
    void acceptDrops(bool accept);
    // Follows the pointer by its middle until a click puts it down.
    void beginMove();
    // The menu at the icon, taking the keyboard; the id picked, or 0.
    unsigned trackMenu(const std::vector<MenuEntry>& entries);
    // The HWND, for the dialogs it owns.
    void* handle() const;

    struct State;

private:
    explicit IconWindow(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

// Waits for the next message of this thread and dispatches it (a modal loop may run inside).
void WaitAndDispatch();
// Wakes WaitAndDispatch from another thread.
void WakeMainThread();
// Called once on the main thread, before WakeMainThread may be used.
void RememberMainThread();

}  // namespace native
