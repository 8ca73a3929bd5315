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

// How long MOXEL waits for the go-between to start the guardian and end: far beyond the moment
// it takes, for the most loaded machine; past it, MOXEL runs on as without a guardian.
constexpr DWORD kGoBetweenWaitMs = 60000;

std::wstring HandleWords(std::uintptr_t process, std::uintptr_t event) {
    return std::to_wstring(process) + L" " + std::to_wstring(event);
}

}  // namespace

// The guardian is started by a go-between, a first copy of itself that ends as soon as it has
// started the second: the guardian's parent is then gone, and a tree kill of moxel.exe (taskkill
// /T, Task Manager's End process tree), which follows each process's parent, does not reach it.
// The handles pass through the go-between with their values, inherited twice.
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
        L"\"" + program + L"\" " + Wide(kGoBetweenOption) + L" " +
        HandleWords(reinterpret_cast<std::uintptr_t>(self), reinterpret_cast<std::uintptr_t>(changed));
    HANDLE handles[] = {self, changed};
    PROCESS_INFORMATION process{};
    bool started = StartWithHandles(commandLine, handles, 2, process);
    CloseHandle(self);
    if (started) {
        DWORD status = 1;
        started = WaitForSingleObject(process.hProcess, kGoBetweenWaitMs) == WAIT_OBJECT_0 &&
                  GetExitCodeProcess(process.hProcess, &status) && status == 0;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (!started) {
        CloseHandle(changed);
        return nullptr;
    }
    return std::unique_ptr<GuardianLink>(new GuardianLink(changed));
}

bool StartGuardianAlone(std::uintptr_t process, std::uintptr_t changed) {
    std::wstring program(MAX_PATH, L'\0');
    for (;;) {
        const DWORD got =
            GetModuleFileNameW(nullptr, program.data(), static_cast<DWORD>(program.size()));
        if (got == 0) return false;
        if (got < program.size()) {
            program.resize(got);
            break;
        }
        program.resize(program.size() * 2);
    }
    HANDLE handles[] = {reinterpret_cast<HANDLE>(process), reinterpret_cast<HANDLE>(changed)};
    PROCESS_INFORMATION started{};
    if (!StartWithHandles(L"\"" + program + L"\" " + HandleWords(process, changed), handles, 2,
                          started))
        return false;
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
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
