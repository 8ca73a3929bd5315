// tell-icon MESSAGE WPARAM: sends MOXEL's icon (the window of class MOXEL) the message, as Windows
// sends it to every top-level window when the screen or a setting changes; lParam 0. Numbers in
// decimal or 0x hexadecimal. Ends 1 when there is no icon or it does not answer within 30 s.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fputs("usage: tell-icon MESSAGE WPARAM\n", stderr);
        return 2;
    }
    const auto message = static_cast<UINT>(std::strtoul(argv[1], nullptr, 0));
    const auto wParam = static_cast<WPARAM>(std::strtoull(argv[2], nullptr, 0));
    HWND icon = FindWindowW(L"MOXEL", nullptr);
    if (icon == nullptr) return 1;
    DWORD_PTR answer = 0;
    return SendMessageTimeoutW(icon, message, wParam, 0, SMTO_ABORTIFHUNG, 30000, &answer) ? 0 : 1;
}
