// GDI: stock objects. They are only handed on to the desktop, so each is its number's handle.
#include "system.h"

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    if (fnObject < 0 || fnObject > 16) return 0;
    return static_cast<HGDIOBJ>(0xFD00 + fnObject);
}
