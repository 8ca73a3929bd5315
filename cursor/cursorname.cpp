/*
 * Compares a name's last four characters with the extension, folding only ASCII letters by hand so
 * that the locale has no say.
 */
#include "cursorname.h"

#include <string_view>

extern "C" int IsCursorName(const char* lpszName) {
    constexpr std::string_view kExtension = ".CUR";
    if (lpszName == nullptr) return 0;
    const std::string_view name = lpszName;
    // A shorter name would wrap the subtraction below and make substr throw.
    if (name.size() < kExtension.size()) return 0;
    const std::string_view end = name.substr(name.size() - kExtension.size());
    for (std::size_t i = 0; i < kExtension.size(); ++i) {
        char c = end[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != kExtension[i]) return 0;
    }
    return 1;
}
