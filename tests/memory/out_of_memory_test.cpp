// Memory running out while a cursor file is read: the reader's C surface says so apart from a
// refusal, and the program tells the user "Insufficient memory", the arrow as it was.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cursor_files.h"
#include "cursorreduce.h"
#include "cursors.h"
#include "refused_allocations.h"
#include "scenario.h"

namespace {

using fixtures::CursorFile;
using fixtures::RefusedAllocations;
using fixtures::Store;

// A small file whose one image, a PNG of 256 x 256, takes far more memory to decode than the
// file's length: 256 KiB for its pixels alone.
std::vector<std::uint8_t> LargeImageFile() {
    return CursorFile(fixtures::WithoutInverted(fixtures::Pattern(1)), {{Store::Png, 256}});
}

// Far above what the rest of a drop takes (the file itself, its name, the desktop's record),
// below what decoding that image does.
constexpr std::size_t kRefusedFrom = 64 * 1024;

TEST(OutOfMemory, TheReaderSaysSoApartFromARefusal) {
    const std::vector<std::uint8_t> file = LargeImageFile();
    ASSERT_LT(file.size(), kRefusedFrom);
    std::array<std::uint8_t, CUR_PREFIXSIZE> prefix;
    prefix.fill(0x5A);
    char why[160] = "";
    int outcome = CUR_REDUCED;
    int refused = 0;
    {
        RefusedAllocations memory(kRefusedFrom);
        outcome = ReduceCursorFile(file.data(), file.size(), prefix.data(), why, sizeof why);
        refused = memory.refused();
    }
    EXPECT_GT(refused, 0) << "the memory never ran out";
    EXPECT_EQ(outcome, CUR_NOMEMORY);
    EXPECT_STREQ(why, "out of memory");
    for (std::uint8_t b : prefix) ASSERT_EQ(b, 0x5A);
    // With the memory back, the same file is a cursor.
    EXPECT_EQ(ReduceCursorFile(file.data(), file.size(), prefix.data(), why, sizeof why),
              CUR_REDUCED);
}

TEST(OutOfMemory, ADropToldInsufficientMemoryLeavesTheArrowAndTheMemoryAsTheyWere) {
    program::Scenario s;
    const std::string path = s.dir.file("large.cur", LargeImageFile());
    std::unique_ptr<RefusedAllocations> memory;
    int refused = 0;
    DWORD globalBefore = 1, globalAfter = 0;
    std::vector<BYTE> arrowAfter;
    s.then([&](layer::System& sys, HWND h) {
        globalBefore = sys.globalHeap.bytesInUse();
        memory = std::make_unique<RefusedAllocations>(kRefusedFrom);
        EXPECT_TRUE(sys.dropFiles(h, {path}));
    });
    s.then([&](layer::System& sys, HWND) {
        refused = memory->refused();
        memory.reset();
        globalAfter = sys.globalHeap.bytesInUse();
        arrowAfter = s.arrow();
    });
    EXPECT_EQ(s.run(), 0);
    EXPECT_GT(refused, 0) << "the memory never ran out";
    EXPECT_EQ(s.boxes(), (std::vector<std::string>{
                             "messagebox \"WARNING\" MB_ICONSTOP \"Insufficient memory\""}));
    EXPECT_EQ(arrowAfter, s.initialArrow);
    EXPECT_EQ(globalAfter, globalBefore);
    EXPECT_EQ(s.lines(sim::EventKind::ArrowRedrawn).size(), 1u);  // the restore at the end only
}

}  // namespace
