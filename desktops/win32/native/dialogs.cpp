// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "dialogs.h"

#include <windows.h>
#include <commdlg.h>

#include "wide.h"

namespace native {

namespace {

// Room for any path Windows can hand back.
constexpr std::size_t kPathRoom = 32768;

// Pairs of NUL-terminated strings, ended by an empty one.
std::wstring FilterOf(const std::vector<std::pair<std::string, std::string>>& filters) {
    std::wstring filter;
    for (const auto& [description, pattern] : filters) {
        filter += Wide(description);
        filter += L'\0';
        filter += Wide(pattern);
        filter += L'\0';
    }
    filter += L'\0';
    return filter;
}

}  // namespace

int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, unsigned style) {
    // Opened by a click or key of the user's: it comes to the front with the keyboard.
    return MessageBoxW(static_cast<HWND>(owner), Wide(text).c_str(), Wide(caption).c_str(),
                       style | MB_SETFOREGROUND);
}

OpenResult ShowOpenDialog(const OpenRequest& request) {
    const std::wstring filter = FilterOf(request.filters);
    const std::wstring title = Wide(request.title);
    std::wstring file = Wide(request.initialName);
    if (file.size() >= kPathRoom) file.clear();
    file.resize(kPathRoom, L'\0');

    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = static_cast<HWND>(request.owner);
    ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
    ofn.nFilterIndex = request.filterIndex;
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = static_cast<DWORD>(file.size());
    ofn.lpstrTitle = title.empty() ? nullptr : title.c_str();
    ofn.Flags = static_cast<DWORD>(request.flags) | OFN_EXPLORER | OFN_NOCHANGEDIR;
    if (GetOpenFileNameW(&ofn)) {
        file.resize(wcsnlen(file.c_str(), file.size()));
        return OpenResult{OpenResult::Kind::Chosen, Utf8(file), 0};
    }
    const DWORD error = CommDlgExtendedError();
    if (error == 0) return OpenResult{};
    return OpenResult{OpenResult::Kind::Failed, {}, error};
}

}  // namespace native
