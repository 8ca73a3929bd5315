// The desktop-neutral model behind the Windows 3.x services: one simulated machine's state.
// The service functions of win16.h work on the current System; desktops drive the user's side.
#pragma once

#include <deque>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "desktop.h"
#include "fileregistry.h"
#include "localheap.h"
#include "win16.h"

namespace layer {

struct WindowClassEntry {
    WNDCLASS wc{};
    std::string name;
};

struct Window {
    HWND hwnd = 0;
    std::string className;
    std::string title;
    DWORD style = 0;
    DWORD exStyle = 0;
    HINSTANCE instance = 0;
    WNDPROC proc = nullptr;
    ShowState show = ShowState::Hidden;
    bool topmost = false;
    bool destroying = false;
    HMENU systemMenu = 0;

    bool iconic() const { return show == ShowState::Iconic; }
    bool acceptsFiles() const { return (exStyle & WS_EX_ACCEPTFILES) != 0; }
};

struct Menu {
    HWND owner = 0;
    std::vector<MenuItem> items;
    MenuItem* find(UINT id);
    const MenuItem* find(UINT id) const;
};

class System {
public:
    explicit System(Desktop& desktop);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // The System the services work on; there is one at a time.
    static System* current();

    Desktop& desktop() { return desktop_; }

    // ---- the user's side, for desktops ----
    // Each posts what the platform would post; false when the window would not take it.
    bool chooseSystemMenuItem(HWND hwnd, UINT id);
    bool doubleClickIcon(HWND hwnd);
    bool dropFiles(HWND hwnd, std::vector<std::string> paths);

    // ---- what a desktop may look at ----
    const Window* window(HWND hwnd) const;
    std::vector<HWND> windows() const;
    const Menu* systemMenuOf(HWND hwnd) const;
    // The icon of the window's class; 0 for none.
    HICON classIconOf(HWND hwnd) const;
    std::span<const BYTE> arrowShape() const { return arrowShape_; }

    // ---- the model, for the service functions ----
    HANDLE newHandle();
    // Class names match without regard to case, as the platform's atoms do: `classes` is keyed so.
    static std::string classKey(LPCSTR name);

    std::map<std::string, WindowClassEntry> classes;  // keyed by the upper-cased name
    std::map<HWND, Window> windowTable;
    std::map<HMENU, Menu> menus;
    std::deque<MSG> queue;
    std::map<HDROP, std::vector<std::string>> drops;
    LocalHeap localHeap;
    FileRegistry files;
    HCURSOR arrowCursor = 0;
    int arrowLocks = 0;
    int cursorShowCount = 0;
    DWORD lastDialogError = 0;
    std::vector<HINSTANCE> runningInstances;

    Window* findWindow(HWND hwnd);
    LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void show(Window& window, ShowState state);
    void destroy(HWND hwnd);
    void buildSystemMenu(Window& window);
    void refreshSystemMenu(const Window& window);
    BYTE* arrowData() { return arrowShape_.data(); }

private:
    Desktop& desktop_;
    std::vector<BYTE> arrowShape_;
    HANDLE nextHandle_ = 0x0100;
};

// The System that a service call works on. Services are only called with one in place.
System& Sys();

}  // namespace layer
