// Little-endian fields of a file's bytes. The caller has checked that the field lies inside.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace cursor {

inline unsigned Word(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<unsigned>(bytes[at] | (bytes[at + 1] << 8));
}

inline std::uint32_t Dword(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::uint32_t>(Word(bytes, at)) |
           static_cast<std::uint32_t>(Word(bytes, at + 2)) << 16;
}

inline std::int32_t Long(std::span<const std::uint8_t> bytes, std::size_t at) {
    return static_cast<std::int32_t>(Dword(bytes, at));
}

}  // namespace cursor
