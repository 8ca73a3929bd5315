// What Explorer and Task Manager show of the programs as built: moxel.exe's icon, the first of
// the file as Explorer takes it, drawn pixel for pixel as the program's ICON_1; and each
// program's version and what it says it is, read back by Windows' own version calls.
#include <windows.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "moxel_version.h"
#include "native/process.h"
#include "native/wide.h"
#include "program_icon.h"

namespace {

// The programs lie beside the tests, where the build puts every program.
std::wstring Beside(const char* program) {
    // Joined as UTF-8 and widened once, for the wide calls that take the path.
    return native::Wide(native::ProgramFolder() + "\\" + program);
}

// The icon's pixels as 0xRRGGBB, top row first, and whether any is not opaque.
struct Drawn {
    // Zero sizes and no pixels mean the icon could not be read or has no colour bitmap.
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    bool anyTransparent = false;
};

// GetDIBits converts a bitmap of whatever depth to 32 bits a pixel, so the colour bitmap and the
// one-bit mask are read alike and no row needs padding. Empty unless every row came.
std::vector<std::uint32_t> BitsOf(HDC dc, HBITMAP bitmap, int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<std::uint32_t> bits(static_cast<std::size_t>(width) * height);
    if (GetDIBits(dc, bitmap, 0, height, bits.data(), &info, DIB_RGB_COLORS) != height) bits.clear();
    return bits;
}

// The icon stays the caller's. The colour bitmap gives the size, and the mask is read at that same
// size.
Drawn Draw(HICON icon) {
    Drawn drawn;
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return drawn;
    BITMAP colour{};
    if (info.hbmColor != nullptr && GetObjectW(info.hbmColor, sizeof colour, &colour)) {
        HDC dc = GetDC(nullptr);
        drawn.width = colour.bmWidth;
        drawn.height = colour.bmHeight;
        drawn.pixels = BitsOf(dc, info.hbmColor, colour.bmWidth, colour.bmHeight);
        // The top byte is no part of the colour; without it the pixels compare with 0xRRGGBB
        // values.
        for (std::uint32_t& pixel : drawn.pixels) pixel &= 0xFFFFFF;
        // A mask bit of 1 lets the screen through and comes out of the conversion as white, a 0 as
        // black: anything but black is a transparent pixel.
        for (const std::uint32_t mask : BitsOf(dc, info.hbmMask, colour.bmWidth, colour.bmHeight))
            drawn.anyTransparent = drawn.anyTransparent || (mask & 0xFFFFFF) != 0;
        ReleaseDC(nullptr, dc);
    }
    // GetIconInfo makes new bitmaps, which its caller has to delete.
    if (info.hbmColor != nullptr) DeleteObject(info.hbmColor);
    if (info.hbmMask != nullptr) DeleteObject(info.hbmMask);
    return drawn;
}

TEST(ExeResources, MoxelShowsTheProgramsIconAsExplorerTakesIt) {
    const std::vector<std::uint32_t> icon1 = program_icon::Icon1Rgb();
    ASSERT_EQ(icon1.size(), 32u * 32u) << "the program has no ICON_1 of 32 x 32";
    const std::wstring program = Beside("moxel.exe");
    // The first icon of the file, at the system's icon size, as Explorer shows it.
    HICON icon = ExtractIconW(GetModuleHandleW(nullptr), program.c_str(), 0);
    // ExtractIconW gives null for a file without icons and 1 for a file that can hold none, so
    // only a handle above 1 is an icon.
    ASSERT_GT(reinterpret_cast<std::uintptr_t>(icon), std::uintptr_t{1})
        << "moxel.exe holds no icon";
    const Drawn drawn = Draw(icon);
    // Drawn holds copies, so the icon can go before the assertions, which may leave the test
    // early.
    DestroyIcon(icon);
    ASSERT_EQ(drawn.width, 32);
    ASSERT_EQ(drawn.height, 32);
    // Keeps the index within both vectors below, also when no pixels could be read.
    ASSERT_EQ(drawn.pixels.size(), icon1.size());
    // Stops at the first difference; index 70 is reported as pixel 6,2.
    for (std::size_t i = 0; i < drawn.pixels.size(); ++i)
        ASSERT_EQ(drawn.pixels[i], icon1[i])
            << "pixel " << i % 32 << "," << i / 32 << " of moxel.exe's icon is not ICON_1's";
    EXPECT_FALSE(drawn.anyTransparent) << "a Windows 3.x icon of sixteen colours is opaque";
}

// One string of the version resource, in the language and code page it lists first.
std::string VersionString(const std::vector<unsigned char>& block, const wchar_t* name) {
    // The layout of an entry in the resource's translation list.
    struct Translation {
        WORD language, codePage;
    };
    void* value = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation", &value, &length) ||
        length < sizeof(Translation))
        return "(no translation)";
    const auto* translation = static_cast<const Translation*>(value);
    wchar_t path[80];
    swprintf(path, 80, L"\\StringFileInfo\\%04x%04x\\%ls", translation->language,
             translation->codePage, name);
    if (!VerQueryValueW(block.data(), path, &value, &length) || length == 0) return "(none)";
    // The length counts characters with the closing null, which is dropped here; a length of 0 has
    // already returned above, so this cannot wrap.
    return native::Utf8(std::wstring(static_cast<const wchar_t*>(value), length - 1));
}

// `program` is both the file to open and the OriginalFilename expected in it.
struct VersionCase {
    const char* name;
    const char* program;
    const char* description;
};

class ExeVersion : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ExeVersion, SaysWhatItIsAndTheProjectsVersion) {
    const VersionCase& c = GetParam();
    const std::wstring program = Beside(c.program);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    ASSERT_GT(size, 0u) << c.program << " has no version resource";
    std::vector<unsigned char> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, block.data()));

    EXPECT_EQ(VersionString(block, L"FileDescription"), c.description);
    EXPECT_EQ(VersionString(block, L"ProductName"), "MOXEL");
    EXPECT_EQ(VersionString(block, L"FileVersion"), kMoxelVersion);
    EXPECT_EQ(VersionString(block, L"ProductVersion"), kMoxelVersion);
    EXPECT_EQ(VersionString(block, L"OriginalFilename"), c.program);

    // The fixed block is stored apart from the strings above, so the two could disagree; `value`
    // points into `block`.
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", &value, &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major in the high word, minor in the low: 0x00010002 reads "1.2", so kMoxelVersion has to be
    // those two numbers alone.
    const std::string numbers = std::to_string(HIWORD(fixed->dwFileVersionMS)) + "." +
                                std::to_string(LOWORD(fixed->dwFileVersionMS));
    EXPECT_EQ(numbers, kMoxelVersion) << "the file version in numbers";
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwFileType, DWORD{VFT_APP});
}

INSTANTIATE_TEST_SUITE_P(
    Programs, ExeVersion,
    ::testing::Values(
        VersionCase{"moxel", "moxel.exe", "MOXEL: makes a cursor file the arrow of every application"},
        VersionCase{"guardian", "moxel-guardian.exe",
                    "MOXEL's guardian: puts the user's arrow back if MOXEL ends unexpectedly"}),
    [](const auto& each) { return std::string(each.param.name); });

}  // namespace
