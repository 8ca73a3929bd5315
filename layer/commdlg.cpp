// COMMDLG: the Open dialog, presented by the desktop; the record's rules are kept here.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "system.h"
#include "trace.h"
#include "utf8_path.h"

using layer::FileNameOffset;
using layer::FullPath;
using layer::OpenDialogAnswer;
using layer::PathOfUtf8;
using layer::Sys;

namespace {

// The filter is pairs of NUL-terminated strings, ended by an empty one.
std::vector<std::pair<std::string, std::string>> ParseFilter(LPCSTR filter) {
    // Each step moves past a string and its NUL, so "Text\0*.TXT\0\0" gives one pair and stops at
    // the empty string. A null filter gives no pairs.
    std::vector<std::pair<std::string, std::string>> pairs;
    if (filter == nullptr) return pairs;
    while (*filter != '\0') {
        std::string description = filter;
        filter += description.size() + 1;
        std::string pattern = filter;
        filter += pattern.size() + 1;
        // An empty pattern is itself the closing empty string. The unfinished pair is kept, but
        // the loop must stop here, since a further step would read beyond the list's end.
        bool ended = pattern.empty();
        pairs.emplace_back(std::move(description), std::move(pattern));
        if (ended) break;
    }
    return pairs;
}

// The dialog itself turns away a name its flags do not allow and stays open; this says why.
const char* Refusal(const std::string& path, DWORD flags) {
    namespace fs = std::filesystem;
    // With an error_code the filesystem queries do not throw; one that fails counts as finding
    // nothing.
    std::error_code ec;
    const fs::path p = PathOfUtf8(path);
    // Null accepts the name, text refuses it with a message, and an empty string refuses it
    // silently, so the caller just opens the dialog again.
    if (path.empty()) return "";
    if (fs::is_directory(p, ec)) return "";  // the dialog moves into a directory
    fs::path parent = p.parent_path();
    // OFN_FILEMUSTEXIST implies the directory check, so a missing directory is reported before a
    // missing file. With neither flag, a name that does not exist is accepted.
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !parent.empty() &&
        !fs::is_directory(parent, ec))
        return "Path does not exist.\nCheck the path and try again.";
    if ((flags & OFN_FILEMUSTEXIST) && !fs::exists(p, ec))
        return "File not found.\nCheck the file name and try again.";
    return nullptr;
}

// Returns FALSE so that a caller can record the error and leave in one statement.
BOOL Fail(DWORD error, std::string_view why) {
    layer::Trace("commdlg", "GetOpenFileName", [&] {
        return std::string(why) + " (CommDlgExtendedError " + std::to_string(error) + ")";
    });
    Sys().lastDialogError = error;
    return FALSE;
}

}  // namespace

BOOL WINAPI GetOpenFileName(OPENFILENAME FAR* lpofn) {
    layer::System& sys = Sys();
    // Cleared first, so that a cancelled dialog returns FALSE with error 0, which tells it apart
    // from a failure.
    sys.lastDialogError = 0;
    if (lpofn == nullptr || lpofn->lStructSize != sizeof(OPENFILENAME)) return Fail(CDERR_STRUCTSIZE, "no OPENFILENAME of its size");
    if (lpofn->lpstrFile == nullptr || lpofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION, "no buffer for the name");

    layer::OpenDialogRequest request;
    request.owner = lpofn->hwndOwner;
    request.title = lpofn->lpstrTitle ? lpofn->lpstrTitle : "Open";
    // The buffer carries the initial name in and the chosen path out. strnlen keeps the read
    // inside nMaxFile when no NUL is found.
    request.initialName.assign(lpofn->lpstrFile, strnlen(lpofn->lpstrFile, lpofn->nMaxFile));
    request.filters = ParseFilter(lpofn->lpstrFilter);
    request.filterIndex = lpofn->nFilterIndex;
    request.flags = lpofn->Flags;

    // Runs until the user cancels, the desktop fails or a name is settled; each refusal asks
    // again.
    for (;;) {
        OpenDialogAnswer answer = sys.desktop().openDialog(request);
        if (answer.kind == OpenDialogAnswer::Kind::Cancelled) return FALSE;
        if (answer.kind == OpenDialogAnswer::Kind::Failed) return Fail(answer.error, "the desktop's dialog failed");

        // The dialog hands back a full path, whatever the user typed.
        answer.path = FullPath(std::move(answer.path));
        const char* refusal = Refusal(answer.path, lpofn->Flags);
        if (refusal != nullptr) {
            if (*refusal != '\0')
                sys.desktop().messageBox(request.owner, answer.path + "\n" + refusal,
                                         request.title, MB_OK | MB_ICONEXCLAMATION);
            // The dialog reopens at what was just chosen; for a directory, this is what moves into
            // it.
            request.initialName = answer.path;
            continue;
        }
        // The extra one is the closing NUL: a path of 12 bytes needs a buffer of 13. The record
        // and its buffer are still as the program left them.
        if (answer.path.size() + 1 > lpofn->nMaxFile) return Fail(FNERR_BUFFERTOOSMALL, "the name chosen is longer than the buffer");

        std::memcpy(lpofn->lpstrFile, answer.path.c_str(), answer.path.size() + 1);
        const std::size_t nameAt = FileNameOffset(answer.path);
        // A dot counts only inside the name. With the name at 8, "/data.d/song.txt" has its
        // extension at 13, while "/data.d/song" has its last dot at 5, so the offset is the path's
        // length, 12, where the NUL stands.
        std::size_t dot = answer.path.find_last_of('.');
        lpofn->nFileOffset = static_cast<UINT>(nameAt);
        lpofn->nFileExtension = static_cast<UINT>(
            dot == std::string::npos || dot < nameAt ? answer.path.size() : dot + 1);
        return TRUE;
    }
}

DWORD WINAPI CommDlgExtendedError(void) { return Sys().lastDialogError; }
