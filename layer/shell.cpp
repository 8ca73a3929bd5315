// SHELL: dropped files.
#include <cstring>

#include "system.h"
#include "trace.h"

using layer::Sys;

// 0xFFFF asks for the count; no buffer asks for a name's length without its terminator;
// otherwise the name is copied, cut to fit cb with its terminator, and the copied length returned.
UINT WINAPI DragQueryFile(HDROP hDrop, UINT iFile, LPSTR lpszFile, UINT cb) {
    auto it = Sys().drops.find(hDrop);
    if (it == Sys().drops.end()) {
        layer::Trace("shell", "DragQueryFile", [&] { return "no drop " + layer::HandleText(hDrop); });
        return 0;
    }
    const auto& files = it->second;
    if (iFile == 0xFFFF) return static_cast<UINT>(files.size());
    if (iFile >= files.size()) return 0;
    const std::string& name = files[iFile];
    auto length = static_cast<UINT>(name.size() > 0xFFFE ? 0xFFFE : name.size());
    if (lpszFile == nullptr) return length;
    if (cb == 0) return 0;
    UINT copied = length < cb ? length : static_cast<UINT>(cb - 1);
    std::memcpy(lpszFile, name.data(), copied);
    lpszFile[copied] = '\0';
    return copied;
}

void WINAPI DragFinish(HDROP hDrop) { Sys().drops.erase(hDrop); }
