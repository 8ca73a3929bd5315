// The model behind the Windows 3.x services: one machine's state, private to the layer. The
// service functions of win16.h work on the running platform's System; the desktop sees it only
// as its User.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "desktop.h"
#include "fileregistry.h"
#include "globalheap.h"
#include "localheap.h"
#include "machine.h"
#include "win16.h"

namespace layer {

struct WindowClassEntry {
    WNDCLASS wc{};
    std::string name;
    ATOM atom = 0;
};

// A window with what only the model knows of it.
struct WindowSlot : Window {
    HINSTANCE instance = 0;
    WNDPROC proc = nullptr;
    bool destroying = false;
    HMENU systemMenu = 0;
};

class System final : public User {
public:
    // On a machine that MachineProblem found nothing wrong with.
    System(Machine machine, Desktop& desktop);
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Makes this the System the services work on, until it ends or another is made current.
    void makeCurrent();

    Desktop& desktop() { return desktop_; }
    const Machine& machine() const { return machine_; }

    // ---- User ----
    std::vector<HWND> windows() const override;
    const Window* window(HWND hwnd) const override;
    const Menu* systemMenuOf(HWND hwnd) const override;
    std::span<const BYTE> arrowShape() const override { return arrowShape_; }
    bool chooseSystemMenuItem(HWND hwnd, UINT id) override;
    bool doubleClickIcon(HWND hwnd) override;
    bool dropFiles(HWND hwnd, std::vector<std::string> paths) override;

    // ---- the model, for the service functions ----
    // A handle that no live object has; 0 when every one is taken.
    HANDLE newHandle();
    // Class names match without regard to case, as the platform's atoms do: `classes` is keyed so.
    static std::string classKey(LPCSTR name);
    // The icon of the window's class; 0 for none.
    HICON classIconOf(HWND hwnd) const;

    std::map<std::string, WindowClassEntry> classes;  // keyed by the upper-cased name
    std::map<HWND, WindowSlot> windowTable;
    std::map<HMENU, Menu> menus;
    std::deque<MSG> queue;
    std::map<HDROP, std::vector<std::string>> drops;
    LocalHeap localHeap;
    GlobalHeap globalHeap;
    FileRegistry files;
    HCURSOR arrowCursor = 0;
    int arrowLocks = 0;
    int cursorShowCount = 0;
    DWORD lastDialogError = 0;
    std::vector<HINSTANCE> runningInstances;
    // The file the running instance is to start with, until it waits for its user.
    std::optional<std::string> startDrop;

    WindowSlot* findWindow(HWND hwnd);
    LRESULT send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void show(WindowSlot& window, ShowState state);
    void destroy(HWND hwnd);
    void buildSystemMenu(WindowSlot& window);
    void refreshSystemMenu(const WindowSlot& window);
    BYTE* arrowData() { return arrowShape_.data(); }
    // The start file, if any, dropped on the first window that takes drops, then forgotten;
    // true when a drop was posted.
    bool dropStartFile();

private:
    bool handleInUse(HANDLE handle) const;

    Machine machine_;
    Desktop& desktop_;
    std::vector<BYTE> arrowShape_;
    HANDLE nextHandle_;
};

// A name given by number (an atom, a resource's number) travels in the pointer's low word.
inline bool IsNumberName(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }

// The System that a service call works on: the running platform's; when none runs, one whose
// every service fails and that shows nothing, so that a stray call harms nothing.
System& Sys();

}  // namespace layer
