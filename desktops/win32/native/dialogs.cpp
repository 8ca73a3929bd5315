// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "dialogs.h"

#include <windows.h>
#include <commdlg.h>

#include <string_view>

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

// The keyboard focus set once more when a message box of this thread has been shown. The box sets
// it on its button before it is on the screen, and Wine's X11 driver without a window manager
// gives the X keyboard focus only to a window already mapped: the box may then come up in front
// but deaf to keys. On Windows the focus moves away and back to the same control.
class FocusOnceShown {
public:
    FocusOnceShown()
        : hook_(SetWindowsHookExW(WH_CALLWNDPROCRET, &FocusOnceShown::Called, nullptr,
                                  GetCurrentThreadId())) {
        active_ = this;
    }
    ~FocusOnceShown() {
        active_ = previous_;
        if (hook_ != nullptr) UnhookWindowsHookEx(hook_);
    }
    FocusOnceShown(const FocusOnceShown&) = delete;
    FocusOnceShown& operator=(const FocusOnceShown&) = delete;

private:
    static bool IsShownBox(const CWPRETSTRUCT& call) {
        if (call.message != WM_WINDOWPOSCHANGED) return false;
        const auto* pos = reinterpret_cast<const WINDOWPOS*>(call.lParam);
        wchar_t name[8] = {};
        return (pos->flags & SWP_SHOWWINDOW) && !(GetWindowLongW(call.hwnd, GWL_STYLE) & WS_CHILD) &&
               GetClassNameW(call.hwnd, name, 8) && std::wstring_view(name) == L"#32770";
    }

    static LRESULT CALLBACK Called(int code, WPARAM wParam, LPARAM lParam) {
        FocusOnceShown* self = active_;
        if (self != nullptr && code == HC_ACTION && !self->done_ &&
            IsShownBox(*reinterpret_cast<const CWPRETSTRUCT*>(lParam))) {
            self->done_ = true;
            const HWND box = reinterpret_cast<const CWPRETSTRUCT*>(lParam)->hwnd;
            const HWND focus = GetFocus();
            SetFocus(box);
            if (focus != nullptr && focus != box) SetFocus(focus);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static thread_local FocusOnceShown* active_;
    FocusOnceShown* previous_ = active_;
    HHOOK hook_;
    bool done_ = false;
};

thread_local FocusOnceShown* FocusOnceShown::active_ = nullptr;

}  // namespace

int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, unsigned style) {
    // Shown when the user has just done something (started MOXEL, picked from its menu): it comes
    // to the front with the keyboard.
    const FocusOnceShown focus;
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
