// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "process.h"

#include <windows.h>

#include "wide.h"

namespace native {

bool AnotherInstanceRuns(std::string_view name) {
    const std::wstring wide = L"Local\\" + Wide(name);
    // Held, never closed: the mutex goes with the process, however it ends.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, wide.c_str());
    // Read before any other call can change it: for a name that exists already CreateMutexW still
    // returns a valid handle, and only the last error tells the two cases apart.
    const DWORD error = GetLastError();
    if (mutex == nullptr) return error == ERROR_ACCESS_DENIED;  // held by another user's process
    if (error == ERROR_ALREADY_EXISTS) {
        // This second handle would keep the name alive after the first instance ended.
        CloseHandle(mutex);
        return true;
    }
    return false;
}

std::optional<std::string> Environment(std::string_view name) {
    const std::wstring wide = Wide(name);
    // Without a buffer the count includes the closing null: a variable set to "abc" gives 4, one
    // set to nothing gives 1, so 0 means not set.
    const DWORD length = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
    if (length == 0) return std::nullopt;
    std::wstring value(length, L'\0');
    const DWORD got = GetEnvironmentVariableW(wide.c_str(), value.data(), length);
    // On success the count leaves out the null and so stays below `length`; a value that grew
    // between the two calls reaches it and is reported as not set.
    if (got == 0 || got >= length) return got == 0 ? std::optional<std::string>("") : std::nullopt;
    value.resize(got);
    return Utf8(value);
}

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (got == 0) return {};
        if (got < path.size()) {
            path.resize(got);
            break;
        }
        // A result as long as the buffer means the path was cut, so the next try has double the
        // room: 260, 520, 1040.
        path.resize(path.size() * 2);
    }
    const std::size_t separator = path.find_last_of(L"\\/");
    return Utf8(separator == std::wstring::npos ? std::wstring(L".") : path.substr(0, separator));
}

bool AppendToFile(std::string_view path, std::string_view bytes) {
    const std::wstring name = Wide(path);
    if (name.empty()) return false;
    // With append access alone, Windows puts each write at the file's current end, so no seek is
    // needed.
    HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool ok =
        bytes.size() <= MAXDWORD &&
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    CloseHandle(file);
    return ok;
}

}  // namespace native
