// window-texts TITLE: what Windows holds of each visible top-level window titled TITLE (UTF-8),
// one line a window and an indented line for each of its child windows, for the end-to-end
// tests to read what no X property shows. Includes <windows.h>: a tool of the tests.
//
//   window CLASS X Y WIDTH HEIGHT [toolwindow] [topmost] [acceptfiles]
//     CLASS "TEXT" [icon NAME]      (TEXT with \n for line feeds; NAME of a system icon)
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& wide) {
    if (wide.empty()) return {};
    const int count = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                          nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(count), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), out.data(), count,
                        nullptr, nullptr);
    return out;
}

std::wstring Wide(const char* utf8) {
    const int count = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(count > 0 ? count : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8, -1, out.data(), count);
    out.resize(out.size() - 1);
    return out;
}

std::wstring TextOf(HWND hwnd) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') continue;
        else out += c;
    }
    return out;
}

// The system icon a message box shows, by the handle LoadIcon gives for each.
std::string IconName(HWND control) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    if (icon == nullptr) return {};
    const struct {
        LPCWSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "stop"}, {IDI_QUESTION, "question"}, {IDI_EXCLAMATION, "exclamation"},
                 {IDI_ASTERISK, "information"}};
    for (const auto& known : icons)
        if (LoadIconW(nullptr, known.id) == icon) return known.name;
    return "other";
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    std::printf("  %s \"%s\"", Utf8(ClassOf(child)).c_str(), Escaped(Utf8(TextOf(child))).c_str());
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON && ClassOf(child) == L"Static") {
        const std::string icon = IconName(child);
        if (!icon.empty()) std::printf(" icon %s", icon.c_str());
    }
    std::printf("\n");
    return TRUE;
}

struct Search {
    std::wstring title;
    std::vector<HWND> found;
};

BOOL CALLBACK Collect(HWND hwnd, LPARAM data) {
    auto* search = reinterpret_cast<Search*>(data);
    if (IsWindowVisible(hwnd) && TextOf(hwnd) == search->title) search->found.push_back(hwnd);
    return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: window-texts TITLE\n", stderr);
        return 2;
    }
    Search search{Wide(argv[1]), {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    for (HWND hwnd : search.found) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
        std::printf("window %s %ld %ld %ld %ld%s%s%s\n", Utf8(ClassOf(hwnd)).c_str(), r.left, r.top,
                    r.right - r.left, r.bottom - r.top, (ex & WS_EX_TOOLWINDOW) ? " toolwindow" : "",
                    (ex & WS_EX_TOPMOST) ? " topmost" : "", (ex & WS_EX_ACCEPTFILES) ? " acceptfiles" : "");
        EnumChildWindows(hwnd, PrintChild, 0);
    }
    std::fflush(stdout);
    return search.found.empty() ? 1 : 0;
}
