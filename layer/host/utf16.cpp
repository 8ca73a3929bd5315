/*
 * Converts text between UTF-8 and UTF-16 one code point at a time, checking as it goes. Each
 * direction decodes a code point from its input, then encodes it in the other form. The first
 * malformed sequence ends the conversion with nullopt, so a caller never gets partly converted
 * text. Empty input gives an empty string, not nullopt.
 */
#include "utf16.h"

namespace host {

namespace {

constexpr char32_t kLastCodePoint = 0x10FFFF;
constexpr char32_t kFirstSurrogate = 0xD800, kFirstLowSurrogate = 0xDC00, kLastSurrogate = 0xDFFF;
constexpr char32_t kFirstBeyondBasicPlane = 0x10000;

bool IsSurrogate(char32_t c) { return c >= kFirstSurrogate && c <= kLastSurrogate; }

// How many bytes follow a UTF-8 lead byte; -1 for a byte that leads nothing.
int FollowingBytes(unsigned char lead) {
    // The lead's high bits give the length. Continuation bytes (0x80 to 0xBF) and 0xF8 upwards
    // lead nothing; leads such as 0xC0 pass here and are refused later by the value they yield.
    if (lead < 0x80) return 0;
    if ((lead & 0xE0) == 0xC0) return 1;
    if ((lead & 0xF0) == 0xE0) return 2;
    if ((lead & 0xF8) == 0xF0) return 3;
    return -1;
}

// Checks nothing: the caller must pass a code point that is no surrogate and at most 0x10FFFF.
// U+00E9 becomes C3 A9.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < kFirstBeyondBasicPlane) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

}  // namespace

std::optional<std::u16string> Utf16OfUtf8(std::string_view utf8) {
    // The least value each length may carry: anything less is an overlong form.
    constexpr char32_t kLeast[] = {0, 0x80, 0x800, kFirstBeyondBasicPlane};
    std::u16string out;
    // Enough for the whole result, as no sequence gives more units than it has bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i++]);
        const int more = FollowingBytes(lead);
        // The length is checked before the continuation bytes are read, so a sequence cut off at
        // the end is refused, not read past.
        if (more < 0 || utf8.size() - i < static_cast<std::size_t>(more)) return std::nullopt;
        // The mask keeps the lead's payload: 0x1F, 0x0F or 0x07 for one, two or three following
        // bytes. E2 82 AC starts as 2, then becomes 0x82, then 0x20AC.
        char32_t c = more == 0 ? lead : lead & (0x3Fu >> more);
        for (int k = 0; k < more; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i++]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3Fu);
        }
        if (c < kLeast[more] || c > kLastCodePoint || IsSurrogate(c)) return std::nullopt;
        if (c >= kFirstBeyondBasicPlane) {
            // The 20 bits left are split into two tens. U+1F600 leaves 0xF600, giving D83D and
            // DE00.
            c -= kFirstBeyondBasicPlane;
            out += static_cast<char16_t>(kFirstSurrogate + (c >> 10));
            out += static_cast<char16_t>(kFirstLowSurrogate + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::optional<std::string> Utf8OfUtf16(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t c = utf16[i];
        if (c >= kFirstSurrogate && c < kFirstLowSurrogate) {
            if (i + 1 == utf16.size()) return std::nullopt;
            const char32_t low = utf16[++i];
            if (low < kFirstLowSurrogate || low > kLastSurrogate) return std::nullopt;
            // Undoes the split above; the largest pair, DBFF DFFF, gives exactly 0x10FFFF, so no
            // upper check is needed.
            c = kFirstBeyondBasicPlane + ((c - kFirstSurrogate) << 10) + (low - kFirstLowSurrogate);
        } else if (IsSurrogate(c)) {
            return std::nullopt;  // a low surrogate with none before it
        }
        AppendUtf8(out, c);
    }
    return out;
}

}  // namespace host
