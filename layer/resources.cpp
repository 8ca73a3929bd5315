/*
 * Keeps the registered icons in one table and turns names into handles and handles back into
 * icons. A handle encodes a table position, so entries are only ever appended.
 */
#include "resource_table.h"

#include <vector>

#include "handles.h"

namespace layer {

namespace {
// Icon handles are their place in this table, past the stock icon.
std::vector<const IconResource*>& Icons() {
    // Built at first use, so icons can register during static initialisation, whatever order the
    // source files are initialised in.
    static std::vector<const IconResource*> icons;
    return icons;
}
}  // namespace

std::vector<unsigned char> IconRgb(const IconResource& icon) {
    std::vector<unsigned char> rgb;
    rgb.reserve(icon.pixels.size() * 3);
    for (BYTE index : icon.pixels) {
        // The mask keeps the index within the 16 colours; index 7 gives the bytes C0, C0, C0.
        const std::uint32_t colour = kStandardColours[index & 0x0F];
        for (int shift : {16, 8, 0}) rgb.push_back(static_cast<unsigned char>(colour >> shift));
    }
    return rgb;
}

void RegisterIconResource(const IconResource& resource) { Icons().push_back(&resource); }

// The first icon registered under a name wins; the third in the table has the handle kStockIcon +
// 3.
HICON FindIconResource(std::string_view name) {
    const auto& icons = Icons();
    for (std::size_t i = 0; i < icons.size() && i < kMostIcons; ++i)
        if (icons[i]->name == name) return static_cast<HICON>(kStockIcon + 1 + i);
    return 0;
}

HICON StockIconHandle() { return kStockIcon; }

const IconResource* IconOf(HICON hicon) {
    const auto& icons = Icons();
    // The first test also keeps the subtraction from wrapping below zero.
    if (hicon <= kStockIcon || hicon - kStockIcon - 1u >= icons.size()) return nullptr;
    return icons[hicon - kStockIcon - 1u];
}

}  // namespace layer
