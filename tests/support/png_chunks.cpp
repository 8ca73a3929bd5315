/*
 * Builds PNG files as byte vectors. Chunk frames a type and a body, Ihdr and the one-pixel images
 * build on it, and Png joins finished chunks behind the signature without checking their order or
 * content, so a caller can leave out, repeat or damage them. Deflated and Unfinished make the zlib
 * streams for IDAT bodies.
 */
#include "png_chunks.h"

#include <zlib.h>

#include <algorithm>
#include <stdexcept>

namespace fixtures {

namespace {
void Put32(PngBytes& out, std::uint32_t v) {
    // Most significant byte first, as PNG stores its integers.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
}  // namespace

PngBytes Chunk(const std::string& type, const PngBytes& body) {
    PngBytes out;
    Put32(out, static_cast<std::uint32_t>(body.size()));
    for (char c : type) out.push_back(static_cast<std::uint8_t>(c));
    out.insert(out.end(), body.begin(), body.end());
    // The CRC covers the type and the body but not the length, so it starts at byte 4.
    Put32(out, static_cast<std::uint32_t>(crc32(0, &out[4], static_cast<uInt>(out.size() - 4))));
    return out;
}

PngBytes CrcSpoiled(PngBytes chunk) {
    // Flipping every bit of the last byte makes the CRC differ from what it was, whatever its
    // value.
    chunk.back() ^= 0xFF;
    return chunk;
}

PngBytes Ihdr(std::uint32_t width, std::uint32_t height, int depth, int colour) {
    PngBytes body;
    Put32(body, width);
    Put32(body, height);
    body.insert(body.end(), {static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(colour), 0, 0, 0});
    return Chunk("IHDR", body);
}

PngBytes Png(std::initializer_list<PngBytes> chunks) {
    PngBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const PngBytes& c : chunks) out.insert(out.end(), c.begin(), c.end());
    return out;
}

PngBytes Deflated(const PngBytes& raw) {
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    PngBytes out(size);
    if (compress(out.data(), &size, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        throw std::runtime_error("zlib cannot compress the image data");
    out.resize(size);
    return out;
}

PngBytes Unfinished(const PngBytes& raw, PngBytes& rest) {
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) throw std::runtime_error("zlib cannot start");
    PngBytes out(compressBound(static_cast<uLong>(raw.size())) + 64);
    z.next_in = const_cast<Bytef*>(raw.data());
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // A sync flush puts out all the input so far without ending the stream, so the cut falls after
    // the last byte of `raw`; Z_FINISH then adds only the ending.
    const bool flushed = deflate(&z, Z_SYNC_FLUSH) == Z_OK;
    const std::size_t unfinished = out.size() - z.avail_out;
    const bool ended = flushed && deflate(&z, Z_FINISH) == Z_STREAM_END;
    const std::size_t whole = out.size() - z.avail_out;
    deflateEnd(&z);
    if (!ended) throw std::runtime_error("zlib cannot compress the image data");
    // Copied before `out` is cut, which drops these bytes.
    rest.assign(out.begin() + static_cast<std::ptrdiff_t>(unfinished),
                out.begin() + static_cast<std::ptrdiff_t>(whole));
    out.resize(unfinished);
    return out;
}

PngBytes OnePixelIhdr() { return Ihdr(1, 1, 8, kPngRgba); }

PngBytes OnePixelWithADamagedIdatAfterIt() {
    PngBytes damaged = Chunk("IDAT", {0});
    std::fill(damaged.end() - 4, damaged.end(), 0);
    return Png({OnePixelIhdr(), Chunk("IDAT", Deflated(kOnePixelRow)), damaged});
}

PngBytes OnePixelWithAChunkTypeOfOtherThanLetters() {
    // Chunk computes the CRC over this type too, so the type is the only thing wrong with it.
    return Png({OnePixelIhdr(), Chunk({'\x25', 'S', 'R', '\xDD'}, {0, 0}),
                Chunk("IDAT", Deflated(kOnePixelRow)), Chunk("IEND", {})});
}

}  // namespace fixtures
