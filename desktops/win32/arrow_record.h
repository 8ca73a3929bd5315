// A record of the arrows MOXEL would give Windows, kept in place of giving them, for those who
// cannot look at the real arrow (the tests, under Wine, where SetSystemCursor does nothing).
// Set MOXEL_ARROW_RECORD to a file's name: each arrow is then made with CreateCursor, read back
// as Windows keeps it, written to the file as cursor text art, and destroyed; the user's arrow
// is never touched. Nothing is written anywhere else.
//
// The file, appended to: "initial" and the arrow MOXEL starts from; "arrow" and each new one;
// "restore" where the user's cursors would be put back; "guardian restore" where the guardian
// would put them back. Each art is a row a line, at the size Windows made the cursor (32 rows at
// the classic size), and "hotspot X Y".
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace win32 {

inline constexpr const char* kArrowRecordVariable = "MOXEL_ARROW_RECORD";

class ArrowRecord {
public:
    // The record the environment names; nothing when MOXEL_ARROW_RECORD is not set.
    static std::optional<ArrowRecord> FromEnvironment();
    explicit ArrowRecord(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }

    // Each false when the file cannot be written, or the arrow cannot be made and read back.
    bool initial(std::span<const std::uint8_t> shape) const;
    bool arrow(std::span<const std::uint8_t> shape) const;
    bool restore() const;
    bool guardianRestore() const;

private:
    bool art(const char* heading, std::span<const std::uint8_t> shape) const;
    std::string path_;
};

}  // namespace win32
