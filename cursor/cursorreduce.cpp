// The program's C surface over the cursor file reader. Nothing thrown gets past it.
#include "cursorreduce.h"

#include <algorithm>
#include <exception>
#include <new>
#include <span>
#include <string>
#include <string_view>

#include "cursorfile.h"

// The C header spells these limits out again for C callers; should the two drift apart, the build
// stops.
static_assert(CUR_MAXFILESIZE == cursor::kLongestFile);
static_assert(CUR_PREFIXSIZE == cursor::kShortestFile);

extern "C" int IsCursorFileSize(unsigned long cbFile) { return cursor::IsCursorFileLength(cbFile) ? 1 : 0; }

extern "C" int IsClassicCursor(const unsigned char* lpPrefix) {
    if (lpPrefix == nullptr) return 0;
    // The pointer carries no length: the caller must supply at least CUR_PREFIXSIZE readable
    // bytes.
    return cursor::IsClassic(std::span(lpPrefix, CUR_PREFIXSIZE)) ? 1 : 0;
}

namespace {

// Returns outcome unchanged so that a caller can report and return at once. The text is cut to
// leave room for its terminator: with cbWhy 8, "out of memory" becomes "out of ". A cbWhy of 0
// must skip the copy, since cbWhy - 1 would wrap.
int Refused(int outcome, std::string_view why, char* lpszWhy, unsigned cbWhy) {
    if (lpszWhy != nullptr && cbWhy > 0) {
        const std::size_t n = std::min<std::size_t>(why.size(), cbWhy - 1);
        std::copy_n(why.data(), n, lpszWhy);
        lpszWhy[n] = '\0';
    }
    return outcome;
}

}  // namespace

extern "C" int ReduceCursorFile(const unsigned char* lpFile, unsigned long cbFile,
                                unsigned char* lpPrefix, char* lpszWhy, unsigned cbWhy) {
    if (lpFile == nullptr || lpPrefix == nullptr)
        return Refused(CUR_REFUSED, "no file to read", lpszWhy, cbWhy);
    try {
        std::string error;
        auto art = cursor::ArrowOfCursorFile(std::span(lpFile, cbFile), error);
        if (!art) return Refused(CUR_REFUSED, error, lpszWhy, cbWhy);
        const auto prefix = cursorart::ToCurFile(*art);
        if (prefix.size() != CUR_PREFIXSIZE)
            return Refused(CUR_REFUSED, "the arrow made no classic prefix", lpszWhy, cbWhy);
        // The only write to lpPrefix, after the last check, so a refusal leaves it untouched.
        std::copy(prefix.begin(), prefix.end(), lpPrefix);
        return CUR_REDUCED;
    } catch (const std::bad_alloc&) {
        // Caught ahead of std::exception, its base, which would otherwise report CUR_REFUSED.
        return Refused(CUR_NOMEMORY, "out of memory", lpszWhy, cbWhy);
    } catch (const std::exception& e) {
        return Refused(CUR_REFUSED, e.what(), lpszWhy, cbWhy);
    }
}

extern "C" int HasVisiblePixel(const unsigned char* lpPrefix) {
    if (lpPrefix == nullptr) return 0;
    // A pixel is transparent only with AND 1 and XOR 0, so one differing byte is enough: AND 0xFE
    // over XOR 0 shows one black pixel.
    for (int i = 0; i < MASK_BYTES; ++i)
        if (lpPrefix[CUR_ANDMASK + i] != 0xFF || lpPrefix[CUR_XORMASK + i] != 0) return 1;
    return 0;
}
