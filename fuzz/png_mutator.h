// libFuzzer's mutations of a PNG, most of them with every chunk's CRC made right again: a chunk
// whose CRC is wrong is refused or left out before anything else reads it, so mutants that keep
// their CRCs reach what lies behind them (the header, the palette, the image data). One in four
// keeps its damage, for what happens to chunks whose CRC is wrong.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace fuzzpng {

inline std::uint32_t Big32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
           std::uint32_t{p[3]};
}

// Each whole chunk after the signature gets the CRC of its type and body.
inline void MendCrcs(std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 8; at <= size && size - at >= 12;) {
        const std::size_t length = Big32(data + at);
        if (length > size - at - 12) return;
        const auto crc = static_cast<std::uint32_t>(crc32(0, data + at + 4, static_cast<uInt>(length + 4)));
        std::uint8_t* field = data + at + 8 + length;
        for (int i = 0; i < 4; ++i) field[i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

}  // namespace fuzzpng

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned int seed) {
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (size >= 8 && seed % 4 != 0) fuzzpng::MendCrcs(data, size);
    return size;
}
