// tree-kill NAME: ends outright every process named NAME and every process descended from one,
// by the parent each process names, as Windows' `taskkill /F /T /IM NAME` does (Wine's taskkill
// knows no /T). Prints "ended NAME PID" for each; ends 1 when no process is so named.
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

struct Process {
    DWORD id, parent;
    std::wstring name;
};

std::vector<Process> Snapshot() {
    std::vector<Process> processes;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return processes;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry))
        processes.push_back({entry.th32ProcessID, entry.th32ParentProcessID, entry.szExeFile});
    CloseHandle(snapshot);
    return processes;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: tree-kill NAME\n", stderr);
        return 2;
    }
    // The tree as it is now, each process's descendants found by the parents they name.
    const std::vector<Process> processes = Snapshot();
    std::set<DWORD> tree;
    for (const Process& p : processes)
        if (_wcsicmp(p.name.c_str(), argv[1]) == 0) tree.insert(p.id);
    if (tree.empty()) return 1;
    for (bool grew = true; grew;) {
        grew = false;
        for (const Process& p : processes)
            if (p.id != p.parent && tree.count(p.parent) && tree.insert(p.id).second) grew = true;
    }
    for (const Process& p : processes) {
        if (!tree.count(p.id)) continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, p.id);
        if (process == nullptr) continue;
        if (TerminateProcess(process, 1)) std::printf("ended %ls %lu\n", p.name.c_str(), p.id);
        CloseHandle(process);
    }
    return 0;
}
