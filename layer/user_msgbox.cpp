// USER: message boxes, presented by the desktop.
#include "system.h"

int WINAPI MessageBox(HWND hwndParent, LPCSTR lpszText, LPCSTR lpszTitle, UINT fuStyle) {
    // The platform's own caption when none is given.
    return layer::Sys().desktop().messageBox(hwndParent, lpszText ? lpszText : "",
                                             lpszTitle ? lpszTitle : "Error", fuStyle);
}
