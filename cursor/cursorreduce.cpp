// The program's C surface over the cursor file reader. Nothing thrown gets past it.
#include "cursorreduce.h"

#include <algorithm>
#include <exception>
#include <span>
#include <string>

#include "cursorfile.h"

static_assert(CUR_MAXFILESIZE == cursor::kLongestFile);
static_assert(CUR_PREFIXSIZE == cursor::kShortestFile);

extern "C" int IsCursorFileSize(unsigned long cbFile) { return cursor::IsCursorFileLength(cbFile) ? 1 : 0; }

extern "C" int IsClassicCursor(const unsigned char* lpPrefix) {
    if (lpPrefix == nullptr) return 0;
    return cursor::IsClassic(std::span(lpPrefix, CUR_PREFIXSIZE)) ? 1 : 0;
}

extern "C" int ReduceCursorFile(const unsigned char* lpFile, unsigned long cbFile,
                                unsigned char* lpPrefix) {
    if (lpFile == nullptr || lpPrefix == nullptr || !IsCursorFileSize(cbFile)) return 0;
    try {
        std::string error;
        auto art = cursor::ArrowOfCursorFile(std::span(lpFile, cbFile), error);
        if (!art) return 0;
        const auto prefix = cursorart::ToCurFile(*art);
        if (prefix.size() != CUR_PREFIXSIZE) return 0;
        std::copy(prefix.begin(), prefix.end(), lpPrefix);
        return 1;
    } catch (const std::exception&) {
        return 0;  // out of memory: no cursor the program can take
    }
}

extern "C" int HasVisiblePixel(const unsigned char* lpPrefix) {
    if (lpPrefix == nullptr) return 0;
    for (int i = 0; i < MASK_BYTES; ++i)
        if (lpPrefix[CUR_ANDMASK + i] != 0xFF || lpPrefix[CUR_XORMASK + i] != 0) return 1;
    return 0;
}
