// setting-changed: tells every top-level window that the cursors' settings have changed, as
// Windows' settings do once the user has chosen another pointer size (WM_SETTINGCHANGE,
// SPI_SETCURSORS), for the end-to-end tests. Ends 0 once every window has had it, 1 if any did
// not answer in time. Includes <windows.h>: a tool of the tests.
#include <windows.h>

int main() {
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, SPI_SETCURSORS, 0,
                                             SMTO_ABORTIFHUNG, 10000, &answer);
    return sent != 0 ? 0 : 1;
}
