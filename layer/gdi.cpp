// GDI: stock objects. They are only handed on to the desktop, so each is its number's handle.
#include "handles.h"
#include "system.h"
#include "trace.h"

HGDIOBJ WINAPI GetStockObject(int fnObject) {
    if (fnObject < 0 || fnObject > layer::kLastStockObject) {
        layer::Trace("gdi", "GetStockObject", [&] { return "no stock object " + std::to_string(fnObject); });
        return 0;
    }
    return static_cast<HGDIOBJ>(layer::kFirstStockObject + fnObject);
}
