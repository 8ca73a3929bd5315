// Started with CreateProcessW, not through cmd.exe: a command interpreter between the test and the
// program is one more program that can fail to start on a loaded machine, and says so as if the
// program were not found.
#include <windows.h>

#include <fstream>
#include <iterator>

#include "run_program.h"
#include "temp_dir.h"

namespace fixtures {
namespace {

// The length is passed explicitly, so no terminator is counted or written: the first call
// measures, the second fills. An empty string is answered first, because MultiByteToWideChar fails
// on a length of 0.
std::wstring Wide(const std::string& utf8) {
    if (utf8.empty()) return {};
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), length);
    return wide;
}

std::string Printed(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Every \r goes, also one with no \n after it.
    std::erase(text, '\r');
    return text;
}

// One argument as the C library's CommandLineToArgvW reading gives it back: backslashes doubled
// only before a quote.
std::wstring Quoted(const std::wstring& arg) {
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : arg) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character decides: before a quote they are
        // doubled and one more escapes the quote, elsewhere they stay as they are. One backslash
        // and a quote come out as three backslashes and a quote; C:\dir keeps its single one.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

// Closes its handle at the end of its scope. Both empty values are skipped: a failed CreateFileW
// gives INVALID_HANDLE_VALUE, while other calls use null.
struct Handle {
    HANDLE h = INVALID_HANDLE_VALUE;
    ~Handle() {
        if (h != INVALID_HANDLE_VALUE && h != nullptr) CloseHandle(h);
    }
};

HANDLE Inheritable(const std::wstring& path, DWORD access, DWORD disposition) {
    // The TRUE makes the handle inheritable; without it the child could not use the file as a
    // standard stream.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::wstring EnvironmentBlockWith(const std::vector<std::string>& changes) {
    std::wstring block;
    wchar_t* const strings = GetEnvironmentStringsW();
    for (const wchar_t* e = strings; *e != L'\0'; e += wcslen(e) + 1) {
        const std::wstring entry = e;
        bool changed = false;
        for (const std::string& change : changes) {
            const std::wstring name = Wide(change.substr(0, change.find('=')));
            // The search for = starts at 1, since Windows keeps entries such as =C:=C:\dir, whose
            // name begins with =. Names compare without case, so a change to PATH replaces Path.
            changed = changed || _wcsicmp(entry.substr(0, entry.find(L'=', 1)).c_str(), name.c_str()) == 0;
        }
        if (!changed) block += entry + L'\0';
    }
    FreeEnvironmentStringsW(strings);
    for (const std::string& change : changes)
        if (change.find('=') != std::string::npos) block += Wide(change) + L'\0';
    return block + L'\0';
}

}  // namespace

Ran RunProgram(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::string>& environment, std::chrono::seconds limit) {
    TempDir dir;
    const std::filesystem::path out = dir.path() / "stdout", err = dir.path() / "stderr";
    Ran ran;
    {
        // The inner block closes this process's handles to the files before they are read below
        // and before `dir` removes them.
        Handle in{Inheritable(L"NUL", GENERIC_READ, OPEN_EXISTING)};
        Handle outFile{Inheritable(out.wstring(), GENERIC_WRITE, CREATE_ALWAYS)};
        Handle errFile{Inheritable(err.wstring(), GENERIC_WRITE, CREATE_ALWAYS)};
        std::wstring line = Quoted(Wide(program));
        for (const std::string& a : args) line += L" " + Quoted(Wide(a));
        std::wstring env = EnvironmentBlockWith(environment);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = in.h;
        startup.hStdOutput = outFile.h;
        startup.hStdError = errFile.h;
        PROCESS_INFORMATION started{};
        // CreateProcessW may write into the command line, so it gets the string's own buffer and
        // not a constant.
        if (!CreateProcessW(Wide(program).c_str(), line.data(), nullptr, nullptr, TRUE,
                            CREATE_UNICODE_ENVIRONMENT, env.data(), nullptr, &startup, &started))
            return {-1, "", program + " could not be started: error " + std::to_string(GetLastError()) + "\n"};
        Handle process{started.hProcess}, thread{started.hThread};
        const DWORD waited =
            WaitForSingleObject(process.h, static_cast<DWORD>(std::chrono::milliseconds(limit).count()));
        DWORD code = 0;
        if (waited == WAIT_OBJECT_0 && GetExitCodeProcess(process.h, &code)) {
            ran.status = static_cast<int>(code);
        } else {
            TerminateProcess(process.h, 1);
            // TerminateProcess can return before the process is gone; the wait makes sure it has
            // stopped writing before the files are read.
            WaitForSingleObject(process.h, INFINITE);
            ran.err = program + " was still running after " + std::to_string(limit.count()) + " s\n";
        }
    }
    ran.out = Printed(out);
    ran.err = Printed(err) + ran.err;
    return ran;
}

}  // namespace fixtures
