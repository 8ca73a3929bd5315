/*
 * Appends what would happen to the system arrow to a text file. Arrows go through art, which makes
 * a real cursor, reads it back and formats the result; restores are written as a bare line. The
 * object holds only the path, and every call appends, so the file shows events in the order of the
 * calls.
 */
#include "arrow_record.h"

#include "cursorart.h"
#include "native/cursor.h"
#include "native/process.h"
#include "system_arrow.h"

namespace win32 {

std::optional<ArrowRecord> ArrowRecord::FromEnvironment() {
    std::optional<std::string> path = native::Environment(kArrowRecordVariable);
    if (!path) return std::nullopt;
    return ArrowRecord(std::move(*path));
}

// The art of the cursor Windows made from the shape, not of the shape itself: what would have
// become the arrow.
bool ArrowRecord::art(const char* heading, std::span<const std::uint8_t> shape) const {
    native::Cursor cursor = CursorOfShape(shape);
    std::optional<native::CursorBits> bits = native::ReadCursor(cursor);
    if (!bits) return false;
    std::optional<cursorart::Art> made = ArtOfCursor(*bits);
    if (!made) return false;
    // Heading and art go out in one call, after every step that can fail, so a failed conversion
    // leaves no heading without its art.
    return native::AppendToFile(path_, std::string(heading) + "\n" + cursorart::Format(*made));
}

bool ArrowRecord::initial(std::span<const std::uint8_t> shape) const {
    return art("initial", shape);
}

bool ArrowRecord::arrow(std::span<const std::uint8_t> shape) const { return art("arrow", shape); }

bool ArrowRecord::restore() const { return native::AppendToFile(path_, "restore\n"); }

bool ArrowRecord::guardianRestore() const {
    return native::AppendToFile(path_, "guardian restore\n");
}

}  // namespace win32
