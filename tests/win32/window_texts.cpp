// window-texts TITLE: what Windows holds of each visible top-level window titled TITLE (UTF-8),
// one line a window and an indented line for each of its child windows, for the end-to-end
// tests to read what no X property shows; before them the work area and the foreground window,
// the one that has the keyboard. Includes <windows.h>: a tool of the tests.
//
//   workarea LEFT TOP RIGHT BOTTOM
//   foreground CLASS "TEXT"
//   window CLASS X Y WIDTH HEIGHT [toolwindow] [topmost] [acceptfiles]
//     CLASS "TEXT" [icon NAME] [hidden]
// TEXT has \n for line feeds; a combo box's is the item chosen in it; NAME is a system icon's
// (stop, question, exclamation, information), "other", or "shown" where it cannot be read.
#include <windows.h>

#include <cstdint>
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
    text.resize(
        static_cast<std::size_t>(GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size()))));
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
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            continue;
        else
            out += c;
    }
    return out;
}

// An icon's pixels: its mask and its colour, as 32-bit pixels at its own size.
std::vector<std::uint32_t> PixelsOf(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return {};
    std::vector<std::uint32_t> pixels;
    HDC dc = GetDC(nullptr);
    for (HBITMAP bitmap : {info.hbmMask, info.hbmColor}) {
        BITMAP size{};
        if (bitmap == nullptr || !GetObjectW(bitmap, sizeof size, &size)) continue;
        BITMAPINFO header{};
        header.bmiHeader.biSize = sizeof header.bmiHeader;
        header.bmiHeader.biWidth = size.bmWidth;
        header.bmiHeader.biHeight = size.bmHeight;
        header.bmiHeader.biPlanes = 1;
        header.bmiHeader.biBitCount = 32;
        std::vector<std::uint32_t> bits(static_cast<std::size_t>(size.bmWidth) * size.bmHeight);
        GetDIBits(dc, bitmap, 0, static_cast<UINT>(size.bmHeight), bits.data(), &header,
                  DIB_RGB_COLORS);
        pixels.insert(pixels.end(), bits.begin(), bits.end());
    }
    ReleaseDC(nullptr, dc);
    if (info.hbmMask) DeleteObject(info.hbmMask);
    if (info.hbmColor) DeleteObject(info.hbmColor);
    return pixels;
}

// The system icon a message box shows, known by its handle or else by its pixels: a process
// may hold a copy of its own.
std::string IconName(HWND control) {
    const auto icon = reinterpret_cast<HICON>(SendMessageW(control, STM_GETICON, 0, 0));
    if (icon == nullptr) return {};
    const std::vector<std::uint32_t> pixels = PixelsOf(icon);
    const struct {
        LPCWSTR id;
        const char* name;
    } icons[] = {{IDI_HAND, "stop"},
                 {IDI_QUESTION, "question"},
                 {IDI_EXCLAMATION, "exclamation"},
                 {IDI_ASTERISK, "information"}};
    for (const auto& known : icons) {
        HICON system = LoadIconW(nullptr, known.id);
        if (system == icon || (!pixels.empty() && PixelsOf(system) == pixels)) return known.name;
    }
    // Under Wine another process's icon cannot be read: it is there, which one is not known.
    return pixels.empty() ? "shown" : "other";
}

// The item chosen in a combo box, which is what it shows.
std::wstring ChosenItem(HWND combo) {
    const LRESULT chosen = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    if (chosen == CB_ERR) return {};
    const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(chosen), 0);
    if (length == CB_ERR) return {};
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(chosen),
                 reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
}

BOOL CALLBACK PrintChild(HWND child, LPARAM) {
    const std::wstring text = ClassOf(child) == L"ComboBox" ? ChosenItem(child) : TextOf(child);
    std::printf("  %s \"%s\"", Utf8(ClassOf(child)).c_str(), Escaped(Utf8(text)).c_str());
    if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) == SS_ICON &&
        ClassOf(child) == L"Static") {
        const std::string icon = IconName(child);
        if (!icon.empty()) std::printf(" icon %s", icon.c_str());
    }
    if (!IsWindowVisible(child)) std::printf(" hidden");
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
        std::fputs("usage: window-texts TITLE (prints the work area, then the windows so titled)\n", stderr);
        return 2;
    }
    // Where Windows puts its windows: the screen of Wine's desktop, less what panels take.
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    std::printf("workarea %ld %ld %ld %ld\n", work.left, work.top, work.right, work.bottom);
    if (HWND foreground = GetForegroundWindow())
        std::printf("foreground %s \"%s\"\n", Utf8(ClassOf(foreground)).c_str(),
                    Escaped(Utf8(TextOf(foreground))).c_str());
    Search search{Wide(argv[1]), {}};
    EnumWindows(Collect, reinterpret_cast<LPARAM>(&search));
    for (HWND hwnd : search.found) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        const LONG ex = GetWindowLongW(hwnd, GWL_EXSTYLE);
        std::printf(
            "window %s %ld %ld %ld %ld%s%s%s\n", Utf8(ClassOf(hwnd)).c_str(), r.left, r.top,
            r.right - r.left, r.bottom - r.top, (ex & WS_EX_TOOLWINDOW) ? " toolwindow" : "",
            (ex & WS_EX_TOPMOST) ? " topmost" : "", (ex & WS_EX_ACCEPTFILES) ? " acceptfiles" : "");
        EnumChildWindows(hwnd, PrintChild, 0);
    }
    std::fflush(stdout);
    return search.found.empty() ? 1 : 0;
}
