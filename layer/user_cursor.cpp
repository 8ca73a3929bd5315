// USER: the arrow cursor and icons.
#include <string>

#include "resource_table.h"
#include "system.h"
#include "trace.h"

using layer::Service;
using layer::Sys;
using layer::Trace;

// The system's cursors belong to no instance; of those, only the arrow exists here.
HCURSOR WINAPI LoadCursor(HINSTANCE hinst, LPCSTR lpszCursor) {
    layer::System& sys = Sys();
    if (hinst != 0 || lpszCursor != IDC_ARROW) {
        Trace("user", "LoadCursor", [&] {
            return "no cursor " + layer::NameText(lpszCursor) +
                   (hinst != 0 ? " of an instance: only the system's arrow (IDC_ARROW) is here"
                               : ": only the system's arrow (IDC_ARROW) is here");
        });
        return 0;
    }
    if (sys.machine().fails(Service::LoadCursor)) {
        Trace("user", "LoadCursor", layer::kMadeToFail);
        return 0;
    }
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
    HICON icon = 0;
    if (lpszIcon == nullptr)
        icon = 0;
    else if (hinst == 0)
        icon = lpszIcon == IDI_APPLICATION ? layer::StockIconHandle() : 0;
    else if (!layer::IsNumberName(lpszIcon))
        icon = layer::FindIconResource(lpszIcon);
    if (icon == 0)
        Trace("user", "LoadIcon", [&] {
            return "no icon " + layer::NameText(lpszIcon) +
                   (hinst == 0 ? " of the system's: only IDI_APPLICATION is here"
                               : " among the program's resources");
        });
    return icon;
}
