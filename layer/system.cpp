/*
 * Keeps the state of one simulated machine and turns what the desktop's user does into messages
 * for the program. Service functions reach it through Sys(), which gives the System made current
 * or a stand-by on which the listed services fail. Windows, menus, drops, class atoms, global
 * memory and instances draw their handles from one number range. Input is posted to the queue and
 * waits there, while send() runs a window procedure at once. That procedure can call back in and
 * destroy windows, so a slot pointer must be looked up again after a send.
 */
#include "system.h"

#include <algorithm>
#include <cctype>
#include <utility>

#include "handles.h"
#include "resource_table.h"

namespace layer {

namespace {

// Not owned. makeCurrent() sets it and the destructor of the System it points to clears it.
System* g_current = nullptr;

// The standard items of a window's system menu, with the platform's identifiers.
const MenuItem kStandardSystemMenu[] = {
    {MF_STRING, SC_RESTORE, "&Restore"},  {MF_STRING, SC_MOVE, "&Move"},
    {MF_STRING, SC_SIZE, "&Size"},        {MF_STRING, SC_MINIMIZE, "Mi&nimize"},
    {MF_STRING, SC_MAXIMIZE, "Ma&ximize"}, {MF_SEPARATOR, 0, ""},
    {MF_STRING, SC_CLOSE, "&Close"},
};

// Where no platform runs: nothing is shown, no user comes.
class NoDesktop final : public Desktop {
public:
    void windowShown(HWND, std::string_view, ShowState, const IconResource*) override {}
    bool setTopmost(HWND, bool) override { return false; }
    int messageBox(HWND, std::string_view, std::string_view, UINT) override { return 0; }
    OpenDialogAnswer openDialog(const OpenDialogRequest&) override { return {}; }
    void arrowRedrawn(std::span<const BYTE>) override {}
    // False makes GetMessage end the session and queue WM_QUIT, so a message loop ends instead of
    // waiting for ever.
    bool waitForUser(User&) override { return false; }
};

Machine NoMachine() {
    Machine machine;
    machine.version = 0;
    machine.localHeapBytes = 0;
    machine.globalHeapBytes = 0;
    machine.failing = {Service::RegisterClass, Service::CreateWindow, Service::SetWindowPos,
                       Service::LoadCursor,    Service::GlobalLock,   Service::LocalAlloc,
                       Service::GlobalAlloc};
    return machine;
}

}  // namespace

// Separators are passed over even when their id matches. With duplicate ids the first item wins.
// The pointer goes into `items`, so appending to the menu can invalidate it.
const MenuItem* Menu::find(UINT id) const {
    auto it = std::find_if(items.begin(), items.end(),
                           [id](const MenuItem& m) { return !m.separator() && m.id == id; });
    return it == items.end() ? nullptr : &*it;
}

MenuItem* Menu::find(UINT id) {
    // as_const picks the const overload; without it this would call itself without end. Casting
    // the const away is allowed because this object is not const.
    return const_cast<MenuItem*>(std::as_const(*this).find(id));
}

System::System(Machine machine, Desktop& desktop)
    : localHeap(machine.localHeapBytes), globalHeap(machine.globalHeapBytes), desktop_(desktop),
      arrowShape_(std::move(machine.arrowShape)), nextHandle_(kFirstObject) {
    // The arrow's bytes were moved out in the initializer list, so machine_ no longer holds them
    // and arrowShape_ is the one copy to use. nextHandle_ is set by then too, which newHandle()
    // below needs.
    machine_ = std::move(machine);
    arrowCursor = newHandle();
}

System::~System() {
    // If another System has been made current since, its pointer stays. An earlier one is not
    // brought back.
    if (g_current == this) g_current = nullptr;
}

void System::makeCurrent() { g_current = this; }

System& Sys() {
    if (g_current != nullptr) return *g_current;
    // Built on the first stray call, and the desktop first, because the System keeps a reference
    // to it and must be destroyed before it.
    static NoDesktop nothing;
    static System none(NoMachine(), nothing);
    return none;
}

// A number counts as taken if a live object of whichever kind listed here has it. Classes are
// keyed by name, so their atoms have to be searched for one by one.
bool System::handleInUse(HANDLE handle) const {
    return handle == arrowCursor || windowTable.contains(handle) || menus.contains(handle) ||
           drops.contains(handle) || globalHeap.contains(handle) ||
           std::find(runningInstances.begin(), runningInstances.end(), handle) !=
               runningInstances.end() ||
           std::any_of(classes.begin(), classes.end(),
                       [handle](const auto& entry) { return entry.second.atom == handle; });
}

// Goes round the range from where the last call stopped, trying each number once. A freed handle
// therefore comes back only after a full round, and a stale one tends to name nothing rather than
// a new object. Nothing is reserved: the caller must store the handle in its table for it to count
// as taken.
HANDLE System::newHandle() {
    for (unsigned tries = kPastLastObject - kFirstObject; tries > 0; --tries) {
        HANDLE handle = nextHandle_;
        nextHandle_ = static_cast<HANDLE>(handle + 1 == kPastLastObject ? kFirstObject : handle + 1);
        if (!handleInUse(handle)) return handle;
    }
    return 0;
}

// The pointer survives the adding and erasing of other windows, as map entries do not move, but
// not the erasing of this one.
WindowSlot* System::findWindow(HWND hwnd) {
    auto it = windowTable.find(hwnd);
    return it == windowTable.end() ? nullptr : &it->second;
}

const Window* System::window(HWND hwnd) const {
    auto it = windowTable.find(hwnd);
    return it == windowTable.end() ? nullptr : &it->second;
}

// A copy in ascending handle order, so that a caller can destroy windows while walking through it.
std::vector<HWND> System::windows() const {
    std::vector<HWND> all;
    for (const auto& [hwnd, w] : windowTable) all.push_back(hwnd);
    return all;
}

const Menu* System::systemMenuOf(HWND hwnd) const {
    auto slot = windowTable.find(hwnd);
    if (slot == windowTable.end() || slot->second.systemMenu == 0) return nullptr;
    const WindowSlot* w = &slot->second;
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
    // toupper is undefined for negative values, which a plain char above 0x7F may have, hence the
    // cast. "Main" and "MAIN" both become "MAIN".
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return key;
}

// An unknown window gives 0, which a caller cannot tell from a procedure that returned 0. The slot
// is not touched after the call, since the procedure may have destroyed it.
LRESULT System::send(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowSlot* w = findWindow(hwnd);
    if (w == nullptr || w->proc == nullptr) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

void System::post(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    queue.push_back(MSG{hwnd, message, wParam, lParam, 0, {0, 0}});
}

void System::show(WindowSlot& window, ShowState state) {
    // The desktop hears of real changes only. The menu is refreshed before it is told, so a
    // desktop that reads the menu then finds the new graying.
    if (window.show == state) return;
    window.show = state;
    refreshSystemMenu(window);
    desktop_.windowShown(window.hwnd, window.title, state, IconOf(classIconOf(window.hwnd)));
}

void System::destroy(HWND hwnd) {
    WindowSlot* w = findWindow(hwnd);
    if (w == nullptr || w->destroying) return;  // WM_DESTROY goes out once
    // Set before the send, so that a procedure which destroys its window again while handling
    // WM_DESTROY returns at the check above.
    w->destroying = true;
    send(hwnd, WM_DESTROY, 0, 0);
    w = findWindow(hwnd);  // the procedure may have reached the table meanwhile
    if (w == nullptr) return;
    if (w->systemMenu != 0) menus.erase(w->systemMenu);
    windowTable.erase(hwnd);
    // Messages still waiting for the window go with it, or GetMessage would hand out a dead
    // handle. A WM_QUIT posted with window 0 stays.
    std::erase_if(queue, [hwnd](const MSG& m) { return m.hwnd == hwnd; });
    desktop_.windowDestroyed(hwnd);
}

void System::buildSystemMenu(WindowSlot& window) {
    HMENU hmenu = newHandle();
    if (hmenu == 0) return;
    Menu& menu = menus[hmenu];
    menu.owner = window.hwnd;
    menu.items.assign(std::begin(kStandardSystemMenu), std::end(kStandardSystemMenu));
    // Must be set before the refresh, which finds the menu through it.
    window.systemMenu = hmenu;
    refreshSystemMenu(window);
}

// The standard items are grayed as the window's state makes them meaningless.
void System::refreshSystemMenu(const WindowSlot& window) {
    auto it = menus.find(window.systemMenu);
    if (it == menus.end()) return;
    auto gray = [&](UINT id, bool grayed) {
        if (MenuItem* item = it->second.find(id))
            item->flags = grayed ? (item->flags | MF_GRAYED) : (item->flags & ~MF_GRAYED);
    };
    // Shown normally, only Restore is grayed. Maximized, it is Move, Size and Maximize; as an
    // icon, Size and Minimize. Close is left as it is, and an item the menu lacks is skipped.
    bool iconic = window.iconic();
    bool maximized = window.show == ShowState::Maximized;
    gray(SC_RESTORE, !iconic && !maximized);
    gray(SC_MOVE, maximized);
    gray(SC_SIZE, iconic || maximized);
    gray(SC_MINIMIZE, iconic);
    gray(SC_MAXIMIZE, maximized);
}

// The command is posted, not carried out: it takes effect when the program fetches it and, for the
// standard items, passes it on to DefWindowProc. Items the program appended take the same way.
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
    // HTCAPTION is the value DefWindowProc looks for before it turns the double click into
    // SC_RESTORE.
    post(hwnd, WM_NCLBUTTONDBLCLK, HTCAPTION, 0);
    return true;
}

bool System::dropStartFile() {
    if (!startDrop) return false;
    std::string path = std::move(*startDrop);
    // Moving the string out leaves the optional set, so it is reset here. This comes before the
    // search: the file gets one chance, and is forgotten even if no window takes drops.
    startDrop.reset();
    auto target = std::find_if(windowTable.begin(), windowTable.end(),
                               [](const auto& entry) { return entry.second.acceptsFiles(); });
    return target != windowTable.end() && dropFiles(target->first, {std::move(path)});
}

bool System::dropFiles(HWND hwnd, std::vector<std::string> paths) {
    const Window* w = window(hwnd);
    if (w == nullptr || !w->acceptsFiles()) return false;
    HDROP hdrop = newHandle();
    if (hdrop == 0) return false;
    // The paths stay here under the handle that the message carries, until the program calls
    // DragFinish.
    drops[hdrop] = std::move(paths);
    post(hwnd, WM_DROPFILES, hdrop, 0);
    return true;
}

}  // namespace layer
