// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "command_line.h"

#include <windows.h>
#include <shellapi.h>

#include <climits>
#include <memory>

#include "dialogs.h"
#include "wide.h"

namespace native {

namespace {

struct LocalFreer {
    void operator()(LPWSTR* p) const { LocalFree(p); }
};

// A handle of CreateFileW's, closed with its scope.
struct OpenedFile {
    HANDLE handle;
    ~OpenedFile() {
        if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    }
};

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return GetConsoleMode(handle, &mode) != 0;
}

// A console takes the text as UTF-16, whatever its code page; anything else as the bytes a
// Windows program writes in text mode: UTF-8, lines ended by \r\n.
bool WriteTo(HANDLE handle, std::string_view text) {
    if (IsConsole(handle)) {
        const std::wstring wide = Wide(text);
        DWORD written = 0;
        return wide.size() <= UINT_MAX / 2 &&
               WriteConsoleW(handle, wide.data(), static_cast<DWORD>(wide.size()), &written,
                             nullptr) != 0;
    }
    std::string bytes;
    for (char c : text) {
        if (c == '\n') bytes += '\r';
        bytes += c;
    }
    DWORD written = 0;
    return bytes.size() <= UINT_MAX &&
           WriteFile(handle, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) != 0 &&
           written == bytes.size();
}

// A handle that leads somewhere: a windowed program started with nothing for its output has none.
bool Usable(HANDLE handle) {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

bool WriteToParentConsole(std::string_view text) {
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return false;
    bool written = false;
    {
        const OpenedFile console{CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                             OPEN_EXISTING, 0, nullptr)};
        written = console.handle != INVALID_HANDLE_VALUE && WriteTo(console.handle, text);
    }
    FreeConsole();
    return written;
}

}  // namespace

std::vector<std::string> CommandLineArguments() {
    int count = 0;
    std::unique_ptr<LPWSTR, LocalFreer> words(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> args;
    if (!words) return args;
    for (int i = 1; i < count; ++i) args.push_back(Utf8(words.get()[i]));
    return args;
}

void WriteForUser(Stream stream, std::string_view text, std::string_view caption) {
    const HANDLE own = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
    if (Usable(own) && WriteTo(own, text)) return;
    if (WriteToParentConsole(text)) return;
    std::string boxed(text);
    while (!boxed.empty() && boxed.back() == '\n') boxed.pop_back();
    ShowMessageBox(nullptr, boxed, caption,
                   MB_OK | (stream == Stream::Error ? MB_ICONERROR : MB_ICONINFORMATION));
}

}  // namespace native
