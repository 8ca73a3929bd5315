// Any bytes as cursor text art. What parses formats back to the same text's art, goes through the
// shape data and back unchanged, and at 32 x 32 through a classic cursor file and back too.
#include <cstdint>
#include <string>
#include <string_view>

#include "cursorart.h"
#include "cursorreduce.h"
#include "fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto art = cursorart::Parse(text, error);
    if (!art) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(art->width() > 0 && art->height() > 0);
    for (const std::string& row : art->rows) FUZZ_CHECK(static_cast<int>(row.size()) == art->width());
    FUZZ_CHECK(art->hotX >= 0 && art->hotX < art->width() && art->hotY >= 0 && art->hotY < art->height());

    auto again = cursorart::Parse(cursorart::Format(*art), error);
    FUZZ_CHECK(again && *again == *art);
    // Shapes keep hot spots of 16 bits and no more.
    if (art->width() <= 0xFFFF && art->height() <= 0xFFFF) {
        auto back = cursorart::FromShape(cursorart::ToShape(*art));
        FUZZ_CHECK(back && *back == *art);
    }
    const auto file = cursorart::ToCurFile(*art);
    if (art->width() == 32 && art->height() == 32) {
        FUZZ_CHECK(file.size() == CUR_PREFIXSIZE && IsClassicCursor(file.data()));
        FUZZ_CHECK(cursorart::FromCurFile(file) == art);
    } else {
        FUZZ_CHECK(file.empty());
    }
    return 0;
}
