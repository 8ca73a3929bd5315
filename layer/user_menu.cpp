// USER: menus. Only system menus exist here.
#include "system.h"
#include "trace.h"

using layer::HandleText;
using layer::Sys;
using layer::Trace;

// fRevert puts the standard items back and returns 0, as on the platform.
HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL fRevert) {
    layer::System& sys = Sys();
    layer::WindowSlot* w = sys.findWindow(hwnd);
    if (w == nullptr || w->systemMenu == 0) {
        Trace("user", "GetSystemMenu", [&] {
            return (w == nullptr ? "no window " : "no system menu on the window ") + HandleText(hwnd);
        });
        return 0;
    }
    // The old menu goes with everything the program added or checked in it. The new one takes the
    // next free handle, so a handle fetched earlier should be taken as dead and asked for again
    // with fRevert 0.
    if (fRevert) {
        sys.menus.erase(w->systemMenu);
        sys.buildSystemMenu(*w);
        return 0;
    }
    return w->systemMenu;
}

BOOL WINAPI AppendMenu(HMENU hmenu, UINT fuFlags, UINT idNewItem, LPCSTR lpszNewItem) {
    auto it = Sys().menus.find(hmenu);
    if (it == Sys().menus.end()) {
        Trace("user", "AppendMenu", [&] { return "no menu " + HandleText(hmenu); });
        return FALSE;
    }
    layer::MenuItem item;
    // Other bits are dropped here. A separator also keeps the default id and text, whatever the
    // caller passed.
    item.flags = static_cast<UINT>(fuFlags & (MF_SEPARATOR | MF_CHECKED | MF_GRAYED | MF_DISABLED));
    if (!item.separator()) {
        item.id = idNewItem;
        item.text = lpszNewItem == nullptr ? "" : lpszNewItem;
    }
    // Ids are not checked for duplicates: a second item with the same id is added, but a search by
    // id finds the first.
    it->second.items.push_back(item);
    Sys().desktop().menuItemAppended(it->second.owner, item);
    return TRUE;
}

// The previous check state (MF_CHECKED or MF_UNCHECKED), or -1 when there is no such item.
BOOL WINAPI CheckMenuItem(HMENU hmenu, UINT idCheckItem, UINT uCheck) {
    auto it = Sys().menus.find(hmenu);
    if (it == Sys().menus.end()) {
        Trace("user", "CheckMenuItem", [&] { return "no menu " + HandleText(hmenu); });
        return -1;
    }
    layer::Menu& menu = it->second;
    layer::MenuItem* item = nullptr;
    // Positions count from 0 and include separators, so in an untouched system menu 5 is the
    // separator and 6 is Close. A search by id passes separators over.
    if (uCheck & MF_BYPOSITION) {
        if (idCheckItem < menu.items.size()) item = &menu.items[idCheckItem];
    } else {
        item = menu.find(idCheckItem);
    }
    if (item == nullptr) {
        Trace("user", "CheckMenuItem", [&] {
            return std::string((uCheck & MF_BYPOSITION) ? "no item at " : "no item ") +
                   std::to_string(idCheckItem) + " in the menu " + HandleText(hmenu);
        });
        return -1;
    }
    // Read before the flags change. A missing item gives -1 because 0 already means unchecked.
    BOOL previous = item->checked() ? MF_CHECKED : MF_UNCHECKED;
    // Without MF_CHECKED in uCheck the mark is taken off; the item's other flags stay.
    item->flags = static_cast<UINT>((uCheck & MF_CHECKED) ? (item->flags | MF_CHECKED)
                                                          : (item->flags & ~MF_CHECKED));
    Sys().desktop().menuItemChanged(menu.owner, *item);
    return previous;
}
