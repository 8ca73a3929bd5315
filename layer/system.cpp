#include "system.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace layer {

namespace {
System* g_current = nullptr;

// The standard items of a window's system menu, with the platform's identifiers.
const MenuItem kStandardSystemMenu[] = {
    {MF_STRING, SC_RESTORE, "&Restore"},  {MF_STRING, SC_MOVE, "&Move"},
    {MF_STRING, SC_SIZE, "&Size"},        {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
    {MF_STRING, SC_MAXIMIZE, "Ma&ximize"}, {MF_SEPARATOR, 0, ""},
    {MF_STRING, SC_CLOSE, "&Close"},
};
}  // namespace

const MenuItem* Menu::find(UINT id) const {
    auto it = std::find_if(items.begin(), items.end(),
                           [id](const MenuItem& m) { return !m.separator() && m.id == id; });
    return it == items.end() ? nullptr : &*it;
}

MenuItem* Menu::find(UINT id) {
    return const_cast<MenuItem*>(std::as_const(*this).find(id));
}

System::System(Desktop& desktop)
    : localHeap(desktop.localHeapBytes()), desktop_(desktop),
      arrowShape_(desktop.initialArrowShape()) {
    arrowCursor = newHandle();
    g_current = this;
}

System::~System() {
    if (g_current == this) g_current = nullptr;
}

System* System::current() { return g_current; }

System& Sys() { return *g_current; }

HANDLE System::newHandle() {
    HANDLE h = nextHandle_;
    nextHandle_ = static_cast<HANDLE>(nextHandle_ + 1);
    // Clear of the stock objects' and icons' handles above, and of HWND_TOPMOST and friends.
    if (nextHandle_ >= 0xFD00) nextHandle_ = 0x0100;
    return h;
}

Window* System::findWindow(HWND hwnd) {
    auto it = windowTable.find(hwnd);
    return it == windowTable.end() ? nullptr : &it->second;
}

const Window* System::window(HWND hwnd) const {
    auto it = windowTable.find(hwnd);
    return it == windowTable.end() ? nullptr : &it->second;
}

std::vector<HWND> System::windows() const {
    std::vector<HWND> all;
    for (const auto& [hwnd, w] : windowTable) all.push_back(hwnd);
    return all;
}

const Menu* System::systemMenuOf(HWND hwnd) const {
    const Window* w = window(hwnd);
    if (w == nullptr || w->systemMenu == 0) return nullptr;
    auto it = menus.find(w->systemMenu);
    return it == menus.end() ? nullptr : &it->second;
}

HICON System::classIconOf(HWND hwnd) const {
    const Window* w = window(hwnd);
    if (w == nullptr) return 0;
    auto it = classes.find(classKey(w->className.c_str()));
    return it == classes.end() ? 0 : it->second.wc.hIcon;
}

std::string System::classKey(LPCSTR name) {
    std::string key = name == nullptr ? "" : name;
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

LRESULT System::send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

void System::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    queue.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
}

void System::show(Window& window, ShowState state) {
    if (window.show == state) return;
    window.show = state;
    refreshSystemMenu(window);
    desktop_.windowShown(window.hwnd, window.title, state);
}

void System::destroy(HWND hwnd) {
    Window* w = findWindow(hwnd);
    if (w == nullptr || w->destroying) return;  // WM_DESTROY goes out once
    w->destroying = true;
    send(hwnd, WM_DESTROY, 0, 0);
    w = findWindow(hwnd);  // the procedure may have reached the table meanwhile
    if (w == nullptr) return;
    if (w->systemMenu != 0) menus.erase(w->systemMenu);
    windowTable.erase(hwnd);
    std::erase_if(queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    desktop_.windowDestroyed(hwnd);
}

void System::buildSystemMenu(Window& window) {
    HMENU hmenu = newHandle();
    Menu& menu = menus[hmenu];
    menu.owner = window.hwnd;
    menu.items.assign(std::begin(kStandardSystemMenu), std::end(kStandardSystemMenu));
    window.systemMenu = hmenu;
    refreshSystemMenu(window);
}

// The standard items are grayed as the window's state makes them meaningless.
void System::refreshSystemMenu(const Window& window) {
    auto it = menus.find(window.systemMenu);
    if (it == menus.end()) return;
    auto gray = [&](UINT id, bool grayed) {
        if (MenuItem* item = it->second.find(id))
            item->flags = grayed ? (item->flags | MF_GRAYED) : (item->flags & ~MF_GRAYED);
    };
    bool iconic = window.iconic();
    bool maximized = window.show == ShowState::Maximized;
    gray(SC_RESTORE, !iconic && !maximized);
    gray(SC_MOVE, maximized);
    gray(SC_SIZE, iconic || maximized);
    gray(SC_MINIMIZE, iconic);
    gray(SC_MAXIMIZE, maximized);
}

bool System::chooseSystemMenuItem(HWND hwnd, UINT id) {
    const Menu* menu = systemMenuOf(hwnd);
    const MenuItem* item = menu ? menu->find(id) : nullptr;
    if (item == nullptr || item->grayed()) return false;
    post(hwnd, WM_SYSCOMMAND, static_cast<WPARAM>(id), 0);
    return true;
}

bool System::doubleClickIcon(HWND hwnd) {
    const Window* w = window(hwnd);
    if (w == nullptr || !w->iconic()) return false;
    post(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    return true;
}

bool System::dropFiles(HWND hwnd, std::vector<std::string> paths) {
    const Window* w = window(hwnd);
    if (w == nullptr || !w->acceptsFiles()) return false;
    HDROP hdrop = newHandle();
    drops[hdrop] = std::move(paths);
    post(hwnd, WM_DROPFILES, hdrop, 0);
    return true;
}

}  // namespace layer
