// USER: the arrow cursor and icons.
#include <cstdint>
#include <string>

#include "resource_table.h"
#include "system.h"

using layer::Service;
using layer::Sys;

namespace {
bool IsResourceNumber(LPCSTR name) { return reinterpret_cast<std::uintptr_t>(name) <= 0xFFFF; }
}  // namespace

// The system's cursors belong to no instance; of those, only the arrow exists here.
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor) {
    layer::System& sys = Sys();
    if (hinst != 0 || lpszCursor != IDC_ARROW ||
        sys.machine().fails(Service::LoadCursor))
        return 0;
    return sys.arrowCursor;
}

// The display count: the cursor is hidden below 0 and is drawn again, from the arrow's current
// shape data, when the count comes back to 0.
int WINAPI ShowCursor(BOOL fShow) {
    layer::System& sys = Sys();
    if (fShow) {
        if (++sys.cursorShowCount == 0) sys.desktop().arrowRedrawn(sys.arrowShape());
    } else {
        if (--sys.cursorShowCount == -1) sys.desktop().cursorHidden();
    }
    return sys.cursorShowCount;
}

// The program's own icons are those its resources registered by name.
HICON WINAPI LoadIcon(HINSTANCE hinst, LPCSTR lpszIcon) {
    if (lpszIcon == nullptr) return 0;
    if (hinst == 0) return lpszIcon == IDI_APPLICATION ? layer::StockIconHandle() : 0;
    if (IsResourceNumber(lpszIcon)) return 0;
    return layer::FindIconResource(lpszIcon);
}
