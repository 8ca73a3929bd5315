// The KERNEL services: the version word, the local heap, the arrow's global memory and the
// host files read through _lopen, _lread and _lclose.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"

namespace {

using fixtures::Failing;
using fixtures::Machine;
using fixtures::TempDir;
using layer::Service;

// Starts from the standard simulated machine and replaces its version word, so the other settings
// stay as sim::SimMachine() gives them.
layer::Machine WithVersion(int major, int minor) {
    layer::Machine config = sim::SimMachine();
    config.version = layer::VersionWord(major, minor);
    return config;
}

// ---- GetVersion ----

struct VersionCase {
    const char* name;
    layer::Machine config = sim::SimMachine();
    // The major number sits in the low byte and the minor in the high one: 3.10 gives 0x0A03,
    // because 10 is 0x0A.
    WORD lowWord;
    BYTE major;
    BYTE minor;
};

// Named in the test list by its case, not by its bytes.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class GetVersionTest : public testing::TestWithParam<VersionCase> {};

TEST_P(GetVersionTest, LowWordHoldsMajorInLowByteAndMinorInHighByte) {
    // GetVersion() takes no argument, so the machine it reports on must be set up before the call
    // and stay alive during it.
    Machine machine(GetParam().config);
    DWORD version = GetVersion();
    // The whole word is compared first, then its bytes. Swapped halves would turn 3.10 into 0x030A
    // and fail here. The high word of the result is left unchecked.
    EXPECT_EQ(LOWORD(version), GetParam().lowWord);
    EXPECT_EQ(LOBYTE(LOWORD(version)), GetParam().major);
    EXPECT_EQ(HIBYTE(LOWORD(version)), GetParam().minor);
}

// The lambda turns the case name into part of the test name, so names must be unique within the
// suite and hold just letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Versions, GetVersionTest,
    testing::Values(VersionCase{"Default310", sim::SimMachine(), 0x0A03, 3, 10},
                    VersionCase{"Windows30", WithVersion(3, 0),
                                0x0003, 3, 0},
                    VersionCase{"Windows311", WithVersion(3, 11),
                                0x0B03, 3, 11}),
    [](const testing::TestParamInfo<VersionCase>& p) { return std::string(p.param.name); });

// ---- The local heap ----

layer::Machine HeapOf(WORD bytes) {
    layer::Machine config = sim::SimMachine();
    // The size is a WORD, so a heap can have at most 65535 bytes. The tests choose small heaps
    // that a few allocations can fill.
    config.localHeapBytes = bytes;
    return config;
}

// Turns a local handle into an ordinary pointer in two steps: the handle becomes a near pointer,
// and the near pointer converts to char* on return. The tests need this to read and write a
// block's bytes.
char* BlockAt(HLOCAL h) {
    NPSTR near(h);
    return near;
}

TEST(LocalHeapTest, FixedBlocksAreDistinctUsableAndDoNotOverlap) {
    Machine machine;
    // Uneven sizes, among them a single byte and an odd 33, put blocks of different lengths side
    // by side. Together they ask for 394 bytes.
    const std::array<UINT, 5> sizes{1, 10, 100, 33, 250};
    std::vector<HLOCAL> handles;
    for (UINT size : sizes) {
        HLOCAL h = LocalAlloc(LMEM_FIXED, size);
        ASSERT_NE(h, 0) << "size " << size;
        handles.push_back(h);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        char* block = BlockAt(handles[i]);
        ASSERT_NE(block, nullptr);
        // A fixed block's handle must survive the trip through a near pointer unchanged, as code
        // may hold on to either form and free the block through it.
        EXPECT_EQ(static_cast<HLOCAL>(NPSTR(handles[i])), handles[i]);
        // Blocks 0 to 4 are filled with 'a' to 'e'. Checking waits for the next loop, because a
        // block that overlaps an earlier one does its damage when it is written later.
        std::memset(block, 'a' + static_cast<int>(i), sizes[i]);
    }
    // Each block keeps its own bytes after all were written, and no two ranges meet.
    for (std::size_t i = 0; i < handles.size(); ++i) {
        const char* block = BlockAt(handles[i]);
        for (UINT k = 0; k < sizes[i]; ++k)
            ASSERT_EQ(block[k], 'a' + static_cast<int>(i)) << "block " << i << " byte " << k;
        for (std::size_t j = 0; j < handles.size(); ++j) {
            if (i == j) continue;
            const char* other = BlockAt(handles[j]);
            // The ranges are half open, so a block that begins exactly where another ends is
            // accepted. One of the two must end at or before the start of the other.
            EXPECT_TRUE(block + sizes[i] <= other || other + sizes[j] <= block)
                << "blocks " << i << " and " << j << " overlap";
        }
    }
}

TEST(LocalHeapTest, NearPointerOfNoBlockIsNull) {
    Machine machine;
    // A near pointer built from nothing must convert to a real null pointer, so that an ordinary
    // null test works on it.
    EXPECT_EQ(static_cast<char*>(NPSTR()), nullptr);
}

struct TooLargeCase {
    WORD heapBytes;
    // The request is wider than the heap's WORD size and may be larger than the heap itself.
    UINT request;
};

class LocalHeapTooLargeTest : public testing::TestWithParam<TooLargeCase> {};

TEST_P(LocalHeapTooLargeTest, RequestNearOrAboveHeapSizeGivesZeroAndLeavesHeapUsable) {
    Machine machine(HeapOf(GetParam().heapBytes));
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, GetParam().request), 0);
    // The zeroing variant is tried as well, since it too must refuse before it clears memory it
    // did not get.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, GetParam().request), 0);
    // The refusal took nothing: half the heap is still there to be had.
    HLOCAL h = LocalAlloc(LMEM_FIXED, GetParam().heapBytes / 2);
    // For the 4096-byte heap this asks for 2048 bytes. It would fail if one of the refused
    // requests had left space marked as taken.
    EXPECT_NE(h, 0);
    EXPECT_EQ(LocalFree(h), 0);
}

// The requests of 4094 and 1022 bytes are two less than their heaps and must still be refused: the
// heap cannot hand out its full configured size as one block.
INSTANTIATE_TEST_SUITE_P(Requests, LocalHeapTooLargeTest,
                         testing::Values(TooLargeCase{4096, 4096}, TooLargeCase{4096, 4094},
                                         TooLargeCase{4096, 4097}, TooLargeCase{4096, 0xFFFF},
                                         TooLargeCase{1024, 1024}, TooLargeCase{1024, 1022},
                                         TooLargeCase{1024, 2048}, TooLargeCase{1024, 4000}));

TEST(LocalHeapTest, FreeReturnsZeroAndLetsTheSpaceBeReused) {
    Machine machine(HeapOf(1024));
    // Two blocks of 600 bytes need 1200, more than the heap's 1024. The later allocation can
    // therefore succeed only in the space that this one gives back.
    HLOCAL first = LocalAlloc(LMEM_FIXED, 600);
    ASSERT_NE(first, 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 600), 0) << "two such blocks cannot fit in 1024 bytes";
    // LocalFree reports success with zero and failure by returning the handle, the reverse of what
    // a truth test would suggest.
    EXPECT_EQ(LocalFree(first), 0);
    HLOCAL again = LocalAlloc(LMEM_FIXED, 600);
    EXPECT_NE(again, 0);
}

TEST(LocalHeapTest, FreedNeighboursJoinWhateverTheOrderOfFreeing) {
    // The order must start sorted, because std::next_permutation returns false once it wraps round
    // to the sorted order. Starting here makes the loop cover the six possible orders.
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << "freed in order " << order[0] << order[1] << order[2]);
        // A new machine for each round gives an empty heap, so one order of freeing cannot
        // influence the next.
        Machine machine(HeapOf(1024));
        std::array<HLOCAL, 3> blocks{};
        for (HLOCAL& h : blocks) {
            h = LocalAlloc(LMEM_FIXED, 300);
            ASSERT_NE(h, 0);
        }
        // Three blocks take 900 bytes and leave at most 124, too few for a fourth. This shows that
        // the free space used below comes from the freed blocks.
        ASSERT_EQ(LocalAlloc(LMEM_FIXED, 300), 0) << "the heap should be full";
        for (int i : order) EXPECT_EQ(LocalFree(blocks[i]), 0);
        // Two joined blocks and the tail come to at most 724 bytes, so 900 fits only if the three
        // blocks have merged into one.
        EXPECT_NE(LocalAlloc(LMEM_FIXED, 900), 0) << "the three freed blocks should be one";
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LocalHeapTest, FreeingTwiceOrABogusHandleReturnsTheHandleAndKeepsBlocks) {
    Machine machine(HeapOf(1024));
    // This block fills more than half the heap, which lets a second request for 600 bytes tell
    // later whether it is still in use.
    HLOCAL kept = LocalAlloc(LMEM_FIXED, 600);
    ASSERT_NE(kept, 0);
    HLOCAL freed = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(freed, 0);
    ASSERT_EQ(LocalFree(freed), 0);

    // The list holds a handle already freed, three values just past the start of the block in use,
    // and two values far from both. The sums are cast because adding to a handle gives an int.
    for (HLOCAL bogus : {freed, static_cast<HLOCAL>(kept + 1), static_cast<HLOCAL>(kept + 4),
                         static_cast<HLOCAL>(kept + 2), static_cast<HLOCAL>(0x7777),
                         static_cast<HLOCAL>(0xFFFF)}) {
        EXPECT_EQ(LocalFree(bogus), bogus) << "handle " << bogus;
    }
    // The block in use is still in use: no second block of its size fits beside it.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 600), 0);
    // The true handle must still work after the bogus ones were refused. The second call then
    // shows that a freed handle is refused even when its block was the last one in use.
    EXPECT_EQ(LocalFree(kept), 0);
    EXPECT_EQ(LocalFree(kept), kept);
}

TEST(LocalHeapTest, ZeroInitClearsSpaceThatHeldOtherData) {
    Machine machine(HeapOf(1024));
    // Dirty the whole heap, then give it all back.
    std::vector<HLOCAL> dirty;
    // Allocates until the heap refuses, so the number of blocks depends on what the heap spends on
    // each one. With 60 bytes apiece it cannot pass 17 in 1024 bytes.
    for (HLOCAL h; (h = LocalAlloc(LMEM_FIXED, 60)) != 0;) {
        std::memset(BlockAt(h), 0xAB, 60);
        dirty.push_back(h);
    }
    // Guards the test itself: with too few blocks, little of the heap would have been dirtied and
    // the check for zeros would prove nothing.
    ASSERT_GT(dirty.size(), 10u);
    for (HLOCAL h : dirty) ASSERT_EQ(LocalFree(h), 0);

    // No freed 60-byte block can hold 700 bytes, so this block lies across several joined ones and
    // covers bytes that were set to 0xAB.
    HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 700);
    ASSERT_NE(h, 0);
    const char* block = BlockAt(h);
    for (int k = 0; k < 700; ++k) ASSERT_EQ(block[k], 0) << "byte " << k;
}

TEST(LocalHeapTest, InjectedFailureGivesZero) {
    // The machine is set up so that LocalAlloc fails on request, however much room the heap has.
    Machine machine(Failing(Service::LocalAlloc));
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 16), 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 1), 0);
    // A failed allocation must not be counted, or the heap would appear to leak.
    EXPECT_EQ(machine.system.localHeap.bytesInUse(), 0u);
}

// ---- Global memory: the arrow's shape data ----

TEST(GlobalLockTest, ArrowHandleLocksToTheArrowShapeData) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    // The cursor handle serves directly as the global memory handle, so LoadCursor must come
    // first.
    auto* data = static_cast<BYTE*>(GlobalLock(arrow));
    ASSERT_NE(data, nullptr);
    std::span<const BYTE> shape = machine.system.arrowShape();
    // Must be an assertion: the code below indexes size() - 1, which would wrap round to a huge
    // number for an empty shape.
    ASSERT_GE(shape.size(), 16u);
    EXPECT_TRUE(std::equal(shape.begin(), shape.end(), data));

    // Writing through the locked pointer changes the arrow itself.
    BYTE last = data[shape.size() - 1];
    // Inverting the bits guarantees a changed value whatever the byte was, for example 0x00
    // becomes 0xFF. The shape is then fetched again from the system to show that the pointer is
    // not to a copy.
    data[shape.size() - 1] = static_cast<BYTE>(~last);
    EXPECT_EQ(machine.system.arrowShape()[shape.size() - 1], static_cast<BYTE>(~last));

    EXPECT_EQ(machine.system.arrowLocks, 1);
    // FALSE here means that the lock count has reached zero, not that the call failed.
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
    EXPECT_EQ(machine.system.arrowLocks, 0);
}

TEST(GlobalLockTest, NestedLocksUnlockInTurn) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    void* first = GlobalLock(arrow);
    void* second = GlobalLock(arrow);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Two locks were taken, so the first unlock leaves one and gives TRUE, and the second leaves
    // none and gives FALSE. A further unlock must not push the count below zero.
    EXPECT_EQ(GlobalUnlock(arrow), TRUE);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE) << "unlocking more than locked";
    EXPECT_EQ(machine.system.arrowLocks, 0);
}

TEST(GlobalLockTest, OtherHandlesDoNotLock) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    // Zero, the handle next to the arrow's and an unrelated number must be refused without
    // touching the arrow's lock count.
    for (HGLOBAL h : {static_cast<HGLOBAL>(0), static_cast<HGLOBAL>(arrow + 1),
                      static_cast<HGLOBAL>(0x7777)}) {
        EXPECT_EQ(GlobalLock(h), nullptr) << "handle " << h;
    }
    EXPECT_EQ(machine.system.arrowLocks, 0);
}

TEST(GlobalLockTest, InjectedFailureGivesNullAndLeavesNothingLocked) {
    Machine machine(Failing(Service::GlobalLock));
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    // Loading the cursor must still work, which shows that the failure was injected into
    // GlobalLock alone.
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(GlobalLock(arrow), nullptr);
    EXPECT_EQ(machine.system.arrowLocks, 0);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
}

// ---- Host files ----

std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // The bytes run 1, 8, 15 and so on, wrapping at 256. As 7 shares no factor with 256, the
    // pattern repeats only after 256 bytes, so a read from a slightly wrong position shows up.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

struct ReadCase {
    std::size_t fileBytes;
    UINT count;
    // The smaller of the file's size and the count: a 7-byte file asked for 326 bytes gives 7.
    UINT expected;
};

class LreadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(LreadTest, FillsAtMostTheCountAndLeavesTheRestAlone) {
    Machine machine;
    TempDir dir;
    const auto bytes = Counting(GetParam().fileBytes);
    std::string path = dir.file("data.bin", bytes);

    HFILE hf = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    // The 64 extra bytes stand behind the area _lread may fill, so a write past the count lands in
    // the vector and is seen.
    std::vector<BYTE> buffer(GetParam().count + 64, 0xCC);
    EXPECT_EQ(_lread(hf, buffer.data(), GetParam().count), GetParam().expected);
    for (UINT i = 0; i < GetParam().expected; ++i) ASSERT_EQ(buffer[i], bytes[i]) << "byte " << i;
    // Starts at what was read, not at the count. For 7 bytes out of 326 requested, bytes 7 to 389
    // must keep their 0xCC.
    for (std::size_t i = GetParam().expected; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xCC) << "byte " << i << " past what was read";
    EXPECT_EQ(_lclose(hf), 0);
}

// An empty file and a count of zero both give zero, which is not an error. The last case reads
// 65520 bytes in one call, a count too large for a signed 16-bit number.
INSTANTIATE_TEST_SUITE_P(Sizes, LreadTest,
                         testing::Values(ReadCase{100, 10, 10}, ReadCase{326, 326, 326},
                                         ReadCase{326, 70, 70}, ReadCase{7, 326, 7},
                                         ReadCase{0, 16, 0}, ReadCase{100, 0, 0},
                                         ReadCase{70000, 0xFFF0, 0xFFF0}));

TEST(LreadPositionTest, SuccessiveReadsContinueWhereTheLastStopped) {
    Machine machine;
    TempDir dir;
    const auto bytes = Counting(100);
    // The temporary path string lives until the end of the full expression, so its pointer stays
    // valid for the call.
    HFILE hf = _lopen(dir.file("data.bin", bytes).c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    std::vector<BYTE> first(40), second(100);
    ASSERT_EQ(_lread(hf, first.data(), 40), 40u);
    // After the first 40 of 100 bytes, a request for 100 gives the 60 that remain.
    ASSERT_EQ(_lread(hf, second.data(), 100), 60u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 60, bytes.begin() + 40));
    EXPECT_EQ(_lread(hf, second.data(), 100), 0u) << "at the end of the file";
    EXPECT_EQ(_lclose(hf), 0);
}

TEST(LopenTest, TwoOpenFilesHaveTheirOwnHandlesAndPositions) {
    Machine machine;
    TempDir dir;
    const std::vector<std::uint8_t> a{1, 2, 3, 4}, b{9, 8, 7, 6};
    HFILE ha = _lopen(dir.file("a", a).c_str(), OF_READ);
    HFILE hb = _lopen(dir.file("b", b).c_str(), OF_READ);
    ASSERT_NE(ha, HFILE_ERROR);
    ASSERT_NE(hb, HFILE_ERROR);
    EXPECT_NE(ha, hb);
    BYTE x[2] = {}, y[4] = {};
    ASSERT_EQ(_lread(ha, x, 2), 2u);
    ASSERT_EQ(_lread(hb, y, 4), 4u);
    EXPECT_EQ(x[0], 1);
    EXPECT_EQ(x[1], 2);
    EXPECT_EQ(y[0], 9);
    EXPECT_EQ(y[3], 6);
    // The second read of the first file comes after the other file was read to its end. It must
    // continue with 3, which a shared position would prevent.
    ASSERT_EQ(_lread(ha, x, 2), 2u);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(_lclose(ha), 0);
    EXPECT_EQ(_lclose(hb), 0);
}

enum class NotAFile { Missing, Directory, Fifo, Empty, Null };

struct RefusedCase {
    const char* name;
    NotAFile kind;
};

// Named in the test list by its case, not by its bytes.
void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class LopenRefusedTest : public testing::TestWithParam<RefusedCase> {};

// A FIFO without a writer must be turned away at once. Should the open wait on it, a writer
// is brought in after a while so that the test reports the fault instead of hanging.
TEST_P(LopenRefusedTest, GivesErrorWithoutBlocking) {
    Machine machine;
    TempDir dir;
    // Declared before the future because the opening thread keeps just a pointer into this string,
    // which must outlive it.
    std::string path;
    switch (GetParam().kind) {
    case NotAFile::Missing: path = (dir.path() / "missing.cur").string(); break;
    case NotAFile::Directory: path = dir.dir("folder.cur"); break;
    case NotAFile::Fifo: path = dir.fifo("pipe.cur"); break;
    case NotAFile::Empty: path = ""; break;
    case NotAFile::Null: break;
    }
    // A null name cannot be held in a std::string, so that case leaves path empty and passes
    // nullptr here. This keeps it distinct from the empty name.
    const char* name = GetParam().kind == NotAFile::Null ? nullptr : path.c_str();

    // The open runs on its own thread so that this one can measure the wait. The async policy is
    // needed, as a deferred call would not start until get().
    auto opened = std::async(std::launch::async, [name] { return _lopen(name, OF_READ); });
    bool blocked = opened.wait_for(std::chrono::seconds(3)) == std::future_status::timeout;
    if (blocked) {
        // A read open waiting on a FIFO goes on once a writer arrives. O_NONBLOCK keeps this
        // thread from being held up in its turn.
        int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_TRUE(opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            << "_lopen is stuck";
        if (writer >= 0) ::close(writer);
    }
    HFILE hf = opened.get();
    EXPECT_FALSE(blocked) << "_lopen waited on " << GetParam().name;
    EXPECT_EQ(hf, HFILE_ERROR);
    // Reached with a handle only when the expectation above has failed. Closing it keeps the open
    // file from outliving the test.
    if (hf != HFILE_ERROR) _lclose(hf);
}

INSTANTIATE_TEST_SUITE_P(Paths, LopenRefusedTest,
                         testing::Values(RefusedCase{"Missing", NotAFile::Missing},
                                         RefusedCase{"Directory", NotAFile::Directory},
                                         RefusedCase{"Fifo", NotAFile::Fifo},
                                         RefusedCase{"EmptyName", NotAFile::Empty},
                                         RefusedCase{"NullName", NotAFile::Null}),
                         [](const testing::TestParamInfo<RefusedCase>& p) {
                             return std::string(p.param.name);
                         });

TEST(LopenTest, ModesOtherThanReadFailAndTouchNothing) {
    Machine machine;
    TempDir dir;
    const auto bytes = Counting(20);
    std::string existing = dir.file("data.bin", bytes);
    std::string missing = (dir.path() / "new.bin").string();
    // Each mode is tried on a file that exists and on one that does not, since a writing open
    // could truncate the first or create the second. The checks after the loop look for both
    // effects.
    for (int mode : {1, 2, 0x1000, 0x1001}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        EXPECT_EQ(_lopen(existing.c_str(), mode), HFILE_ERROR);
        EXPECT_EQ(_lopen(missing.c_str(), mode), HFILE_ERROR);
    }
    EXPECT_FALSE(std::filesystem::exists(missing));
    EXPECT_EQ(std::filesystem::file_size(existing), 20u);
}

TEST(LopenTest, SharingBitsDoNotStopAReadingOpen) {
    Machine machine;
    TempDir dir;
    std::string existing = dir.file("data.bin", Counting(20));
    // The sharing bits are combined with OF_READ, so the mode must not be refused merely for
    // differing from plain OF_READ.
    for (int mode : {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE}) {
        HFILE hf = _lopen(existing.c_str(), mode);
        EXPECT_NE(hf, HFILE_ERROR) << "mode " << mode;
        // Starts at 0xCC, which differs from the file's first byte of 1, so the comparison below
        // passes only after a real read.
        BYTE first = 0xCC;
        EXPECT_EQ(_lread(hf, &first, 1), 1u);
        EXPECT_EQ(first, Counting(1)[0]);
        _lclose(hf);
    }
}

TEST(LcloseTest, ClosedOrNeverOpenedHandleGivesError) {
    Machine machine;
    TempDir dir;
    HFILE hf = _lopen(dir.file("data.bin", Counting(10)).c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(_lclose(hf), HFILE_ERROR);
    BYTE buffer[4] = {0xCC, 0xCC, 0xCC, 0xCC};
    // _lread returns an unsigned number, so the error value is cast to match. Callers must test
    // for it before they take the result as a byte count.
    EXPECT_EQ(_lread(hf, buffer, 4), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(buffer[0], 0xCC);
    // HFILE_ERROR itself is included because a caller may pass on the result of a failed _lopen.
    for (HFILE never : {static_cast<HFILE>(0), static_cast<HFILE>(77), HFILE_ERROR})
        EXPECT_EQ(_lclose(never), HFILE_ERROR) << "handle " << never;
}

}  // namespace
