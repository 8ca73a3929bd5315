// Windows' own dialogs: the message box and the common Open dialog, with UTF-8 texts.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace native {

// MessageBoxW owned by `owner` (an HWND, or null), with the style's buttons and icon; its result.
int ShowMessageBox(void* owner, std::string_view text, std::string_view caption, unsigned style);

struct OpenRequest {
    void* owner = nullptr;
    std::string title;
    std::string initialName;
    std::vector<std::pair<std::string, std::string>> filters;  // description, pattern
    unsigned long filterIndex = 0;
    unsigned long flags = 0;  // OFN_ flags, which Windows 3.x and Win32 share
};

struct OpenResult {
    enum class Kind { Chosen, Cancelled, Failed };
    Kind kind = Kind::Cancelled;
    std::string path;         // with Chosen
    unsigned long error = 0;  // with Failed: CommDlgExtendedError
};

// GetOpenFileNameW, Explorer style; the process's current folder is left as it was.
OpenResult ShowOpenDialog(const OpenRequest& request);

}  // namespace native
