// Includes <windows.h>: one of the few files that speak to Windows itself.
#include "guardian.h"

#include <windows.h>

#include <string>
#include <vector>

#include "wide.h"

namespace native {

namespace {

HANDLE Inheritable(HANDLE handle, DWORD access) {
    HANDLE copy = nullptr;
    if (!DuplicateHandle(GetCurrentProcess(), handle, GetCurrentProcess(), &copy, access, TRUE, 0))
        return nullptr;
    return copy;
}

// Only these handles go to the child, whatever else is inheritable here.
bool StartWithHandles(std::wstring commandLine, HANDLE* handles, std::size_t count,
                      PROCESS_INFORMATION& process) {
    SIZE_T bytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &bytes);
    std::vector<unsigned char> room(bytes);
    auto* attributes = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(room.data());
    if (!InitializeProcThreadAttributeList(attributes, 1, 0, &bytes)) return false;
    const bool listed =
        UpdateProcThreadAttribute(attributes, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                  count * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof startup;
    startup.lpAttributeList = listed ? attributes : nullptr;
    // Of no console and no process group of ours: closing MOXEL's console, or its Ctrl-C, does
    // not end the guardian with it.
    const DWORD flags =
        DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP | (listed ? EXTENDED_STARTUPINFO_PRESENT : 0);
    const BOOL started = CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, flags,
                                        nullptr, nullptr, &startup.StartupInfo, &process);
    DeleteProcThreadAttributeList(attributes);
    return started != FALSE;
}

}  // namespace

std::unique_ptr<GuardianLink> GuardianLink::Start(std::string_view guardianPath) {
    const std::wstring program = Wide(guardianPath);
    if (program.empty()) return nullptr;
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE changed = CreateEventW(&inherited, TRUE, FALSE, nullptr);
    if (changed == nullptr) return nullptr;
    HANDLE self = Inheritable(GetCurrentProcess(), SYNCHRONIZE);
    if (self == nullptr) {
        CloseHandle(changed);
        return nullptr;
    }
    const std::wstring commandLine =
        L"\"" + program + L"\" " + std::to_wstring(reinterpret_cast<std::uintptr_t>(self)) + L" " +
        std::to_wstring(reinterpret_cast<std::uintptr_t>(changed));
    HANDLE handles[] = {self, changed};
    PROCESS_INFORMATION process{};
    const bool started = StartWithHandles(commandLine, handles, 2, process);
    CloseHandle(self);
    if (!started) {
        CloseHandle(changed);
        return nullptr;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return std::unique_ptr<GuardianLink>(new GuardianLink(changed, process.dwProcessId));
}

// The event closes with us; the guardian keeps its own handle to it and reads it once we end.
GuardianLink::~GuardianLink() { CloseHandle(static_cast<HANDLE>(changed_)); }

void GuardianLink::arrowChanged() { SetEvent(static_cast<HANDLE>(changed_)); }

void GuardianLink::arrowOriginal() { ResetEvent(static_cast<HANDLE>(changed_)); }

bool WaitForProcessEnd(std::uintptr_t process) {
    if (process == 0) return false;
    return WaitForSingleObject(reinterpret_cast<HANDLE>(process), INFINITE) == WAIT_OBJECT_0;
}

bool EventIsSet(std::uintptr_t event) {
    return event != 0 && WaitForSingleObject(reinterpret_cast<HANDLE>(event), 0) == WAIT_OBJECT_0;
}

}  // namespace native
