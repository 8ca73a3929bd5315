// libpng's reading of a PNG, the reference MOXEL's own PNG decoder is held to by the tests and by
// a fuzz harness. libpng reads the image as the decoder does: every chunk up to the end of the
// image data, nothing after it; samples as they stand (no gamma, no colour correction), low
// depths scaled up, 16 bits scaled to 8, a transparent colour or palette alpha made alpha.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "arrow_image.h"
#include "image_info.h"

namespace fixtures {

// The image's size and depth as libpng reads them from the chunks before the image data, counted
// as the decoder counts them (8 bits a channel, 16 for 16-bit samples, an alpha channel where the
// image has one or a tRNS, 8 bits for a palette image); nothing, with libpng's reason in `error`,
// when libpng refuses those chunks, or the image is not 1 to 256 pixels a side.
std::optional<cursor::ImageInfo> LibpngInfo(std::span<const std::uint8_t> png, std::string& error);

// The whole image, its hot spot 0 0; nothing, with libpng's reason in `error`, when libpng refuses
// any of it.
std::optional<cursor::Image> LibpngDecode(std::span<const std::uint8_t> png, std::string& error);

}  // namespace fixtures
