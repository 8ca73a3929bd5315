// tell-windows MESSAGE WPARAM: sends every top-level window the message, with lParam 0, as Windows
// does when the screen or a setting changes (WM_DISPLAYCHANGE; WM_SETTINGCHANGE with
// SPI_SETWORKAREA once the task bar has moved, SPI_SETCURSORS once another pointer size is
// chosen), for the end-to-end tests. Numbers in decimal or 0x hexadecimal. Ends 0 once every
// window has had it, 1 if any did not answer in time. Includes <windows.h>: a tool of the tests.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tell-windows MESSAGE WPARAM\n", stderr);
        return 2;
    }
    const auto message = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
    const auto wParam = static_cast<WPARAM>(std::strtoull(argv[2], nullptr, 0));
    DWORD_PTR answer = 0;
    const LRESULT sent = SendMessageTimeoutW(HWND_BROADCAST, message, wParam, 0, SMTO_ABORTIFHUNG,
                                             10000, &answer);
    return sent != 0 ? 0 : 1;
}
