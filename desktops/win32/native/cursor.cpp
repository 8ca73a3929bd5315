// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "cursor.h"

#include <windows.h>

namespace native {

namespace {

struct DeleteBitmap {
    void operator()(HBITMAP bitmap) const {
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
};
using Bitmap = std::unique_ptr<std::remove_pointer_t<HBITMAP>, DeleteBitmap>;

// Pairs with GetDC(nullptr) in ReadCursor: a DC of the screen is given back, not deleted.
struct ReleaseScreen {
    void operator()(HDC dc) const { ReleaseDC(nullptr, dc); }
};

// The bitmap's rows bottom first at `bits` bits a pixel; nothing when it cannot be read.
std::optional<std::vector<std::uint8_t>> DibBits(HDC dc, HBITMAP bitmap, int width, int height,
                                                 int bits) {
    // BITMAPINFO has room for one colour only, but at 1 bit a pixel GetDIBits also writes a table
    // of two; the second entry keeps that write inside the struct.
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof info.header;
    info.header.biWidth = width;
    // A positive height asks for the rows bottom first.
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = static_cast<WORD>(bits);
    info.header.biCompression = BI_RGB;
    // Rows are rounded up to whole 32-bit words: at 1 bit, a width of 32 gives 63 / 32 = 1 word, 4
    // bytes, and a width of 33 gives 64 / 32 = 2 words, 8 bytes.
    const std::size_t rowBytes = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(height));
    const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // GetDIBits returns the number of rows it copied; a partial read counts as a failure.
    if (lines != height) return std::nullopt;
    return pixels;
}

}  // namespace

void Cursor::Destroy::operator()(void* cursor) const {
    DestroyCursor(static_cast<HCURSOR>(cursor));
}

Cursor Cursor::FromMasks(int hotX, int hotY, int width, int height,
                         std::span<const std::uint8_t> andMask,
                         std::span<const std::uint8_t> xorMask) {
    Cursor cursor;
    // Rows here are padded to 16 bits, not to 32 as in DibBits: a width of 33 gives 48 / 16 * 2 =
    // 6 bytes a row. CreateCursor is told no buffer length, so masks shorter than this are refused
    // below rather than read past their end.
    const std::size_t bytes =
        static_cast<std::size_t>((width + 15) / 16 * 2) * static_cast<std::size_t>(height);
    if (width <= 0 || height <= 0 || andMask.size() < bytes || xorMask.size() < bytes)
        return cursor;
    cursor.handle_.reset(CreateCursor(GetModuleHandleW(nullptr), hotX, hotY, width, height,
                                      andMask.data(), xorMask.data()));
    return cursor;
}

std::optional<CursorBits> ReadCursor(const void* handle) {
    ICONINFO icon{};
    if (handle == nullptr || !GetIconInfo(static_cast<HICON>(const_cast<void*>(handle)), &icon))
        return std::nullopt;
    // GetIconInfo makes both bitmaps for the caller to delete. They are owned before the first
    // check, so that each return below frees them.
    Bitmap mask(icon.hbmMask), colour(icon.hbmColor);
    BITMAP size{};
    if (!mask || GetObjectW(mask.get(), sizeof size, &size) == 0 || size.bmWidth <= 0)
        return std::nullopt;
    std::unique_ptr<std::remove_pointer_t<HDC>, ReleaseScreen> dc(GetDC(nullptr));
    if (!dc) return std::nullopt;

    CursorBits bits;
    bits.width = size.bmWidth;
    bits.hotX = static_cast<int>(icon.xHotspot);
    bits.hotY = static_cast<int>(icon.yHotspot);
    // A monochrome cursor has no colour bitmap, and `bits.colour` then stays empty, which is how
    // callers tell the two kinds apart.
    if (colour) {
        bits.height = size.bmHeight;
        auto pixels = DibBits(dc.get(), colour.get(), bits.width, bits.height, 32);
        auto andMask = DibBits(dc.get(), mask.get(), bits.width, bits.height, 1);
        if (!pixels || !andMask) return std::nullopt;
        bits.colour = std::move(*pixels);
        bits.mask = std::move(*andMask);
    } else {
        // A monochrome cursor's mask is twice its height: AND above, XOR below. Read bottom
        // first, the XOR rows come first, as in a cursor file.
        if (size.bmHeight < 2 || size.bmHeight % 2 != 0) return std::nullopt;
        // A mask of 32 x 64 is a cursor 32 high, but all 64 rows are read into `bits.mask`.
        bits.height = size.bmHeight / 2;
        auto both = DibBits(dc.get(), mask.get(), bits.width, size.bmHeight, 1);
        if (!both) return std::nullopt;
        bits.mask = std::move(*both);
    }
    return bits;
}

std::optional<CursorBits> ReadCursor(const Cursor& cursor) { return ReadCursor(cursor.handle()); }

// LoadCursorW gives a shared handle, which is not ours to destroy, so it is read without a Cursor
// around it.
std::optional<CursorBits> ReadSystemArrow() { return ReadCursor(LoadCursorW(nullptr, IDC_ARROW)); }

bool PutSystemArrow(Cursor& cursor) {
    if (!cursor || !SetSystemCursor(static_cast<HCURSOR>(cursor.handle()), OCR_NORMAL))
        return false;
    // Windows destroys the cursor it was given; keeping the handle would destroy it a second time.
    // After a refusal the caller's Cursor still owns it.
    cursor.release();
    return true;
}

// Windows loads the cursors again from the user's settings, so no copy of the earlier arrow has to
// be kept for this.
bool RestoreSystemCursors() {
    return SystemParametersInfoW(SPI_SETCURSORS, 0, nullptr, 0) != FALSE;
}

int DpiOf(const void* window) {
    const UINT dpi = window != nullptr
                         ? GetDpiForWindow(static_cast<HWND>(const_cast<void*>(window)))
                         : GetDpiForSystem();
    // A DPI of 0 is what GetDpiForWindow returns for an invalid window; it becomes the default of
    // 96.
    return dpi != 0 ? static_cast<int>(dpi) : USER_DEFAULT_SCREEN_DPI;
}

// Windows 10 1607 and later have GetSystemMetricsForDpi; before, the system's DPI is all there is.
int NominalCursorSize(int dpi) {
    using ForDpi = int(WINAPI*)(int, UINT);
    // Looked up by name, once, at the first call: a direct import would keep the program from
    // loading where user32 lacks the function.
    static const auto forDpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetSystemMetricsForDpi")));
    const int size = forDpi != nullptr ? forDpi(SM_CXCURSOR, static_cast<UINT>(dpi))
                                       : GetSystemMetrics(SM_CXCURSOR);
    return size > 0 ? size : 32;
}

std::optional<int> PointerSizeSetting() {
    DWORD value = 0, bytes = sizeof value;
    // A value of another type than REG_DWORD fails the call. What passes is 1 to 32767, so the
    // cast to int keeps it as it is.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Control Panel\\Cursors", L"CursorBaseSize",
                     RRF_RT_REG_DWORD, nullptr, &value, &bytes) != ERROR_SUCCESS ||
        value == 0 || value > 0x7FFF)
        return std::nullopt;
    return static_cast<int>(value);
}

// To be read straight after the call that failed: other Windows calls in between, those of
// destructors too, may replace the value.
unsigned long LastError() { return GetLastError(); }

}  // namespace native
