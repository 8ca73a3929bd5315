/*
 * Lets FLTK's shared images show a cursor file as a picture. The handler it registers checks the
 * name, reads a bounded number of bytes, has the cursor code reduce them to character art, and
 * enlarges that art into an RGBA image. A null from the handler leaves the file without an image
 * from here.
 */
#include "cursor_preview.h"

#include <FL/Fl_Shared_Image.H>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "cursorfile.h"
#include "cursorname.h"

namespace x11 {

namespace {

constexpr int kPreviewScale = 3;

Fl_Image* CursorFileImage(const char* name, uchar*, int) {
    // Named as the program takes cursor files, or not read at all.
    if (name == nullptr || !IsCursorName(name)) return nullptr;
    // One byte past the longest cursor is enough to know a file is longer than any.
    std::ifstream in(name, std::ios::binary);
    std::vector<std::uint8_t> file(cursor::kLongestFile + 1);
    in.read(reinterpret_cast<char*>(file.data()), static_cast<std::streamsize>(file.size()));
    // A file that cannot be opened gives a count of 0, so an empty span goes on, not a buffer of
    // zeros.
    file.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    std::optional<cursorart::Art> arrow = ArrowOfCursorFile(file);
    return arrow ? ArrowImage(*arrow, kPreviewScale).release() : nullptr;  // FLTK owns it now
}

}  // namespace

std::optional<cursorart::Art> ArrowOfCursorFile(std::span<const std::uint8_t> file) {
    std::string refusal;
    std::optional<cursorart::Art> arrow = cursor::ArrowOfCursorFile(file, refusal);
    if (!arrow || !cursor::HasVisiblePixel(*arrow)) return std::nullopt;
    return arrow;
}

std::unique_ptr<Fl_RGB_Image> ArrowImage(const cursorart::Art& art, int scale) {
    const int width = art.width() * scale, height = art.height() * scale;
    constexpr int kDepth = 4;  // RGBA
    auto pixels = std::make_unique<uchar[]>(static_cast<std::size_t>(width * height * kDepth));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Integer division repeats each cell: at scale 3, x from 0 to 2 reads column 0, and 3
            // to 5 column 1.
            const char c = art.rows[static_cast<std::size_t>(y / scale)][static_cast<std::size_t>(x / scale)];
            uchar* pixel = &pixels[static_cast<std::size_t>((y * width + x) * kDepth)];
            const uchar ink = c == 'O' ? 0xFF : 0x00;
            pixel[0] = pixel[1] = pixel[2] = ink;
            pixel[3] = c == '.' ? 0x00 : 0xFF;
        }
    }
    auto image = std::make_unique<Fl_RGB_Image>(pixels.release(), width, height, kDepth);
    image->alloc_array = 1;  // the image deletes its pixels
    return image;
}

void PreviewCursorFiles() {
    // The static's initializer runs once, so calling this before each dialog still adds a single
    // handler.
    static const bool added = [] {
        Fl_Shared_Image::add_handler(&CursorFileImage);
        return true;
    }();
    (void)added;
}

}  // namespace x11
