#include "png_image.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <vector>

namespace cursor {

namespace {

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// libpng's simplified reader: it keeps its own state in `opaque` and reports failures in
// `message` rather than jumping out of our code. Whatever it holds is freed when this ends.
class PngReader {
public:
    PngReader() {
        image_.version = PNG_IMAGE_VERSION;
    }
    ~PngReader() { png_image_free(&image_); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    // The header, checked to be a cursor's size.
    bool begin(std::span<const std::uint8_t> png, std::string& error) {
        if (!IsPng(png)) {
            error = "the image is not a PNG";
            return false;
        }
        if (png_image_begin_read_from_memory(&image_, png.data(), png.size()) == 0)
            return failed("the PNG does not decode: ", error);
        if (image_.width < 1 || image_.width > kLargestSide || image_.height < 1 ||
            image_.height > kLargestSide) {
            error = "the PNG is " + std::to_string(image_.width) + " x " +
                    std::to_string(image_.height) + "; a cursor is 1 to 256 pixels a side";
            return false;
        }
        return true;
    }

    ImageInfo info() const {
        const png_uint_32 format = image_.format;
        const int channels = static_cast<int>(PNG_IMAGE_SAMPLE_CHANNELS(format));
        const int bits = (format & PNG_FORMAT_FLAG_COLORMAP) != 0 ? 8
                         : (format & PNG_FORMAT_FLAG_LINEAR) != 0 ? 16 * channels
                                                                  : 8 * channels;
        return {static_cast<int>(image_.width), static_cast<int>(image_.height), bits};
    }

    // Every pixel as straight red, green, blue and alpha, 8 bits each, top row first.
    bool finish(std::vector<std::uint8_t>& rgba, std::string& error) {
        image_.format = PNG_FORMAT_RGBA;
        // 16-bit samples are encoded as 8-bit ones are, not linear light: rounded to 8 bits as
        // they stand, as PNG means them (and as the decoder over zlib reads them).
        image_.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
        rgba.assign(PNG_IMAGE_SIZE(image_), 0);
        if (png_image_finish_read(&image_, nullptr, rgba.data(), 0, nullptr) == 0)
            return failed("the PNG does not decode: ", error);
        return true;
    }

private:
    bool failed(const char* what, std::string& error) const {
        error = std::string(what) + image_.message;
        return false;
    }

    png_image image_{};
};

}  // namespace

bool IsPng(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= kSignature.size() &&
           std::equal(kSignature.begin(), kSignature.end(), bytes.begin());
}

std::optional<ImageInfo> PngInfo(std::span<const std::uint8_t> png, std::string& error) {
    PngReader reader;
    if (!reader.begin(png, error)) return std::nullopt;
    return reader.info();
}

std::optional<Image> DecodePng(std::span<const std::uint8_t> png, std::string& error) {
    PngReader reader;
    if (!reader.begin(png, error)) return std::nullopt;
    const ImageInfo info = reader.info();
    std::vector<std::uint8_t> rgba;
    if (!reader.finish(rgba, error)) return std::nullopt;

    Image image;
    image.width = info.width;
    image.height = info.height;
    image.pixels.reserve(rgba.size() / 4);
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4)
        image.pixels.push_back(Premultiplied(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]));
    return image;
}

}  // namespace cursor
