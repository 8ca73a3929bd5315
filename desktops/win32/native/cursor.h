// Windows' cursors as MOXEL needs them: made from masks, read back as bits, put in place of the
// system's arrow, and the user's own cursors put back.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace native {

// A cursor's bits as GetDIBits gives them, rows bottom first, each padded to 32 bits.
struct CursorBits {
    int width = 0;
    int height = 0;  // of the cursor, not of its masks together
    int hotX = 0;
    int hotY = 0;
    // 32 bits a pixel (blue, green, red, alpha) for a colour cursor; empty for a monochrome one.
    std::vector<std::uint8_t> colour;
    // One bit a pixel: the AND mask of a colour cursor; of a monochrome one, its XOR mask and
    // then its AND mask, 2 x height rows, as a cursor file keeps them.
    std::vector<std::uint8_t> mask;
};

// A cursor handle of our own, destroyed with it unless handed on.
class Cursor {
public:
    Cursor() = default;
    // From two masks of `width` x `height`, rows top first, padded to 16 bits (CreateCursor).
    static Cursor FromMasks(int hotX, int hotY, int width, int height,
                            std::span<const std::uint8_t> andMask,
                            std::span<const std::uint8_t> xorMask);
    explicit operator bool() const { return handle_ != nullptr; }
    void* handle() const { return handle_.get(); }
    void* release() { return handle_.release(); }

private:
    struct Destroy {
        void operator()(void* cursor) const;
    };
    std::unique_ptr<void, Destroy> handle_;
};

// What Windows keeps of a cursor (GetIconInfo, GetDIBits). Nothing when it cannot be read.
std::optional<CursorBits> ReadCursor(const void* cursor);
std::optional<CursorBits> ReadCursor(const Cursor& cursor);
// The system's arrow as it is now (LoadCursor IDC_ARROW).
std::optional<CursorBits> ReadSystemArrow();

// The cursor becomes the system's arrow (SetSystemCursor OCR_NORMAL), which then owns it; false,
// the cursor left with the caller, when Windows refuses.
bool PutSystemArrow(Cursor& cursor);
// Every system cursor back as the user's scheme has it, all sizes and colours
// (SystemParametersInfo SPI_SETCURSORS).
bool RestoreSystemCursors();

// The DPI of the screen the window is on (GetDpiForWindow); for no window, the system's.
int DpiOf(const void* window);
// The nominal size of cursors at the DPI: SM_CXCURSOR, by GetSystemMetricsForDpi where Windows
// has it, else by GetSystemMetrics (at the system's DPI).
int NominalCursorSize(int dpi);
// The pointer size the user chose in Windows' settings: CursorBaseSize under HKCU\Control
// Panel\Cursors, in pixels at 96 DPI. Nothing when it is not set (or not a number above 0).
std::optional<int> PointerSizeSetting();

// GetLastError, for what a test or a message says.
unsigned long LastError();

}  // namespace native
