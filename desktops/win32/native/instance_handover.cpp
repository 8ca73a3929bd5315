// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "instance_handover.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "wide.h"

namespace native {

namespace {

// dwData of our WM_COPYDATA: "MXHO".
constexpr ULONG_PTR kHandoverTag = 0x4D58484F;
constexpr wchar_t kIconClass[] = L"MOXEL";
// The receiver's answer, once it has taken the name by the moment given, is awaited this much
// longer.
constexpr DWORD kAnswerAfterTake = 2000;
// The longest name Windows has, in UTF-16 units.
constexpr std::size_t kLongestUnits = 32767;

using TakeBy = std::uint64_t;  // GetTickCount64()'s milliseconds, as the session's clock

}  // namespace

HandoverReply SendHandedName(std::string_view utf8Name, std::chrono::milliseconds takeWithin) {
    HandoverReply reply;
    HWND window = FindWindowW(kIconClass, nullptr);
    if (window == nullptr) return reply;
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    reply.process = process;
    const std::wstring name = Wide(utf8Name);
    const DWORD within = static_cast<DWORD>(std::max<long long>(0, takeWithin.count()));
    const TakeBy takeBy = GetTickCount64() + within;
    std::vector<unsigned char> data(sizeof takeBy + name.size() * sizeof(wchar_t));
    std::memcpy(data.data(), &takeBy, sizeof takeBy);
    std::memcpy(data.data() + sizeof takeBy, name.data(), name.size() * sizeof(wchar_t));
    COPYDATASTRUCT copy{kHandoverTag, static_cast<DWORD>(data.size()), data.data()};
    DWORD_PTR result = 0;
    SetLastError(ERROR_SUCCESS);
    const LRESULT sent = SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy),
                                             SMTO_NORMAL, within + kAnswerAfterTake, &result);
    if (sent != 0) {
        reply.kind = HandoverReply::Kind::Answered;
        reply.answer = static_cast<long>(result);
        return reply;
    }
    // Destroyed meanwhile: the MOXEL it was is ending, or gone.
    reply.kind = GetLastError() == ERROR_TIMEOUT || IsWindow(window) ? HandoverReply::Kind::NoAnswer
                                                                      : HandoverReply::Kind::NoWindow;
    return reply;
}

void WaitForProcessEnd(unsigned long process, std::chrono::milliseconds within) {
    const DWORD ms = static_cast<DWORD>(std::max<long long>(0, within.count()));
    if (process == 0) {
        Sleep(ms);
        return;
    }
    HANDLE handle = OpenProcess(SYNCHRONIZE, FALSE, process);
    if (handle == nullptr) return;  // gone already
    WaitForSingleObject(handle, ms);
    CloseHandle(handle);
}

std::optional<std::string> HandedName(const void* copyData) {
    const auto* copy = static_cast<const COPYDATASTRUCT*>(copyData);
    if (copy == nullptr || copy->dwData != kHandoverTag || copy->lpData == nullptr) return std::nullopt;
    const std::size_t bytes = copy->cbData;
    if (bytes < sizeof(TakeBy) || (bytes - sizeof(TakeBy)) % sizeof(wchar_t) != 0 ||
        (bytes - sizeof(TakeBy)) / sizeof(wchar_t) > kLongestUnits)
        return std::nullopt;
    TakeBy takeBy = 0;
    std::memcpy(&takeBy, copy->lpData, sizeof takeBy);
    if (GetTickCount64() > takeBy) return std::nullopt;  // its sender has given up by now
    std::wstring name((bytes - sizeof(TakeBy)) / sizeof(wchar_t), L'\0');
    std::memcpy(name.data(), static_cast<const unsigned char*>(copy->lpData) + sizeof takeBy,
                name.size() * sizeof(wchar_t));
    std::string utf8 = Utf8(name);
    if (utf8.empty()) return std::nullopt;
    return utf8;
}

}  // namespace native
