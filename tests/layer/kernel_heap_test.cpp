// KERNEL: the local heap, and global memory: the program's blocks and the arrow cursor's.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "named_cases.h"
#include "simdesktop.h"
#include "test_machine.h"

namespace {

using fixtures::Failing;
using fixtures::Machine;
using fixtures::WithHeap;
using layer::Service;
using named_cases::PrintTo;

// A local handle is only a number; NPSTR turns it into a pointer to the block's bytes, and the
// tests go this way whenever they write to or read a block.
char* BlockAt(HLOCAL h) {
    NPSTR near(h);
    return near;
}

TEST(LocalHeapTest, FixedBlocksAreDistinctUsableAndDoNotOverlap) {
    Machine machine;
    // Odd and even sizes are mixed and not in order of size, so the blocks do not simply line up
    // on a common step.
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
        // The near pointer must convert back to the handle it came from, since for a fixed block
        // the two stand for the same place.
        EXPECT_EQ(static_cast<HLOCAL>(NPSTR(handles[i])), handles[i]);
        // Each block gets its own letter over its full size. The check comes in a second loop,
        // after all the writes, because only then would a later block have damaged an earlier one.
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
            // Two ranges are apart when one ends at or before the start of the other; touching is
            // allowed.
            EXPECT_TRUE(block + sizes[i] <= other || other + sizes[j] <= block)
                << "blocks " << i << " and " << j << " overlap";
        }
    }
}

TEST(LocalHeapTest, NearPointerOfNoBlockIsNull) {
    Machine machine;
    EXPECT_EQ(static_cast<char*>(NPSTR()), nullptr);
}

// A heap size and a request it must refuse, because the block needs room for its header besides
// the bytes asked for.
struct TooLargeCase {
    WORD heapBytes;
    UINT request;

    std::string name() const {
        return "Heap" + std::to_string(heapBytes) + "Asks" + std::to_string(request);
    }
};

class LocalHeapTooLargeTest : public testing::TestWithParam<TooLargeCase> {};

TEST_P(LocalHeapTooLargeTest, RequestNearOrAboveHeapSizeGivesZeroAndLeavesHeapUsable) {
    Machine machine(WithHeap(GetParam().heapBytes));
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, GetParam().request), 0);
    // The request is repeated with LMEM_ZEROINIT, since a refusal must come before anything is
    // cleared.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, GetParam().request), 0);
    // The refusal took nothing: half the heap is still there to be had.
    HLOCAL h = LocalAlloc(LMEM_FIXED, GetParam().heapBytes / 2);
    EXPECT_NE(h, 0);
    EXPECT_EQ(LocalFree(h), 0);
}

// A request of 4094 is smaller than the heap of 4096, but with a header of 4 bytes it comes to
// 4098. For 0xFFFF the sum must not be taken in 16 bits, where it would wrap round to 3 and seem
// to fit.
INSTANTIATE_TEST_SUITE_P(Requests, LocalHeapTooLargeTest,
                         testing::Values(TooLargeCase{4096, 4096}, TooLargeCase{4096, 4094},
                                         TooLargeCase{4096, 4097}, TooLargeCase{4096, 0xFFFF},
                                         TooLargeCase{1024, 1024}, TooLargeCase{1024, 1022},
                                         TooLargeCase{1024, 2048}, TooLargeCase{1024, 4000}),
                         named_cases::ByName());

// next_permutation visits all six orders because it starts from the sorted one. Each order frees a
// block with free space before it, after it, on both sides or on neither, so joining is tried in
// every direction.
TEST(LocalHeapTest, FreedNeighboursJoinWhateverTheOrderOfFreeing) {
    std::array<int, 3> order{0, 1, 2};
    do {
        SCOPED_TRACE(testing::Message() << "freed in order " << order[0] << order[1] << order[2]);
        // Each order starts on a new machine, so that no free space from the last round affects
        // this one.
        Machine machine(WithHeap(1024));
        std::array<HLOCAL, 3> blocks{};
        for (HLOCAL& h : blocks) {
            h = LocalAlloc(LMEM_FIXED, 300);
            ASSERT_NE(h, 0);
        }
        // Three blocks of 300 with 4 header bytes take 912 of 1024, which leaves 112, too little
        // for a fourth.
        ASSERT_EQ(LocalAlloc(LMEM_FIXED, 300), 0) << "the heap should be full";
        for (int i : order) EXPECT_EQ(LocalFree(blocks[i]), 0);
        // 900 bytes and a header need 904. The unused end and two joined blocks come to only 112 +
        // 608 = 720, so this succeeds only if all three have been joined.
        EXPECT_NE(LocalAlloc(LMEM_FIXED, 900), 0) << "the three freed blocks should be one";
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST(LocalHeapTest, FreeingTwiceOrABogusHandleReturnsTheHandleAndKeepsBlocks) {
    Machine machine(WithHeap(1024));
    HLOCAL kept = LocalAlloc(LMEM_FIXED, 600);
    ASSERT_NE(kept, 0);
    HLOCAL freed = LocalAlloc(LMEM_FIXED, 16);
    ASSERT_NE(freed, 0);
    ASSERT_EQ(LocalFree(freed), 0);

    // The bogus handles are one already freed, three that point inside the block in use, and two
    // that belong to no block here. LocalFree answers 0 for success and gives the handle back for
    // a refusal.
    for (HLOCAL bogus : {freed, static_cast<HLOCAL>(kept + 1), static_cast<HLOCAL>(kept + 4),
                         static_cast<HLOCAL>(kept + 2), static_cast<HLOCAL>(0x7777),
                         static_cast<HLOCAL>(0xFFFF)}) {
        EXPECT_EQ(LocalFree(bogus), bogus) << "handle " << bogus;
    }
    // The block in use is still in use: no second block of its size fits beside it.
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 600), 0);
    EXPECT_EQ(LocalFree(kept), 0);
    EXPECT_EQ(LocalFree(kept), kept);
}

TEST(LocalHeapTest, ZeroInitClearsSpaceThatHeldOtherData) {
    Machine machine(WithHeap(1024));
    // Dirty the whole heap, then give it all back.
    std::vector<HLOCAL> dirty;
    // Blocks are taken until the heap refuses, and each is filled with 0xAB. With headers they
    // take 64 bytes each, so about 16 fit in 1024, and the check for more than 10 makes sure that
    // enough was dirtied.
    for (HLOCAL h; (h = LocalAlloc(LMEM_FIXED, 60)) != 0;) {
        std::memset(BlockAt(h), 0xAB, 60);
        dirty.push_back(h);
    }
    ASSERT_GT(dirty.size(), 10u);
    for (HLOCAL h : dirty) ASSERT_EQ(LocalFree(h), 0);

    // A block of 700 spans many of the dirtied ones, including the places where their headers
    // stood, so any byte not cleared shows up.
    HLOCAL h = LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 700);
    ASSERT_NE(h, 0);
    const char* block = BlockAt(h);
    for (int k = 0; k < 700; ++k) ASSERT_EQ(block[k], 0) << "byte " << k;
}

// The machine's heap is a whole segment: a path of PATH_MAX bytes fits in it, as does one block of
// the segment less its header; no offset past the segment is handed out.
TEST(LocalHeapTest, TheMachinesHeapIsASegmentThatHoldsTheLongestPath) {
    Machine machine;
    HLOCAL path = LocalAlloc(LMEM_FIXED, 4096);
    ASSERT_NE(path, 0);
    std::memset(BlockAt(path), 'p', 4096);
    EXPECT_EQ(LocalFree(path), 0);

    // 0x10000 - 4 is 65532 bytes, and the header fills the segment exactly. One byte more, tried
    // below on the empty heap, must be refused even though that count still fits in 16 bits.
    HLOCAL all = LocalAlloc(LMEM_FIXED, 0x10000 - 4);
    ASSERT_NE(all, 0);
    std::memset(BlockAt(all), 'a', 0x10000 - 4);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 1), 0) << "the segment is full";
    EXPECT_EQ(LocalFree(all), 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 0x10000 - 3), 0) << "more than a segment holds";
    // After the refusals and the frees nothing may remain counted as in use.
    EXPECT_EQ(machine.system.localHeap.bytesInUse(), 0u);
}

TEST(LocalHeapTest, InjectedFailureGivesZero) {
    Machine machine(Failing(Service::LocalAlloc));
    EXPECT_EQ(LocalAlloc(LMEM_FIXED, 16), 0);
    EXPECT_EQ(LocalAlloc(LMEM_FIXED | LMEM_ZEROINIT, 1), 0);
    // A failure that is injected must not book any bytes, or the heap would slowly fill with
    // blocks nobody holds.
    EXPECT_EQ(machine.system.localHeap.bytesInUse(), 0u);
}

// ---- Global memory: the arrow's shape data ----

TEST(GlobalLockTest, ArrowHandleLocksToTheArrowShapeData) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    auto* data = static_cast<BYTE*>(GlobalLock(arrow));
    ASSERT_NE(data, nullptr);
    std::span<const BYTE> shape = machine.system.arrowShape();
    // The size is checked before the last byte is indexed through size() - 1.
    ASSERT_GE(shape.size(), 16u);
    EXPECT_TRUE(std::equal(shape.begin(), shape.end(), data));

    // Writing through the locked pointer changes the arrow itself.
    BYTE last = data[shape.size() - 1];
    // Inverting every bit is sure to change the byte, whatever it held. The shape is then fetched
    // from the system again, which shows that the lock gave the arrow's own memory and not a copy.
    data[shape.size() - 1] = static_cast<BYTE>(~last);
    EXPECT_EQ(machine.system.arrowShape()[shape.size() - 1], static_cast<BYTE>(~last));

    EXPECT_EQ(machine.system.arrowLocks, 1);
    // FALSE here means that the last lock is gone, not that the call failed.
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
    // GlobalUnlock returns TRUE while locks remain and FALSE once none do. Unlocking again must
    // leave the count at 0 and not take it below.
    EXPECT_EQ(GlobalUnlock(arrow), TRUE);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE) << "unlocking more than locked";
    EXPECT_EQ(machine.system.arrowLocks, 0);
}

TEST(GlobalLockTest, OtherHandlesDoNotLock) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    // The handle next to the arrow's is included, so a lookup that tolerates a near miss is
    // caught.
    for (HGLOBAL h : {static_cast<HGLOBAL>(0), static_cast<HGLOBAL>(arrow + 1),
                      static_cast<HGLOBAL>(0x7777)}) {
        EXPECT_EQ(GlobalLock(h), nullptr) << "handle " << h;
    }
    EXPECT_EQ(machine.system.arrowLocks, 0);
}

// ---- Global memory: the program's own blocks ----

layer::Machine WithGlobalMemory(DWORD bytes) {
    // Only the amount of global memory differs from the usual simulated machine.
    layer::Machine config = sim::SimMachine();
    config.globalHeapBytes = bytes;
    return config;
}

TEST(GlobalAllocTest, BlocksAreDistinctUsableAndApartFromTheArrow) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    // 0x10000 and 300000 need more than 16 bits, so a size cut short on its way would give a block
    // too small for the memset below.
    const std::array<DWORD, 4> sizes{1, 326, 0x10000, 300000};  // beyond what a UINT counts too
    std::vector<HGLOBAL> handles;
    std::vector<BYTE*> blocks;
    for (DWORD size : sizes) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, size);
        ASSERT_NE(h, 0) << "size " << size;
        EXPECT_NE(h, arrow);
        auto* block = static_cast<BYTE*>(GlobalLock(h));
        ASSERT_NE(block, nullptr);
        // The blocks are filled with 1, 2, 3 and 4 and stay locked until all have been written, so
        // the pointers remain valid for the comparison with i + 1.
        std::memset(block, static_cast<int>(handles.size()) + 1, size);
        handles.push_back(h);
        blocks.push_back(block);
    }
    for (std::size_t i = 0; i < handles.size(); ++i) {
        for (DWORD k = 0; k < sizes[i]; ++k)
            ASSERT_EQ(blocks[i][k], i + 1) << "block " << i << " byte " << k;
        EXPECT_EQ(GlobalUnlock(handles[i]), FALSE);
        EXPECT_EQ(GlobalFree(handles[i]), 0);
    }
    // The arrow is not counted among the program's blocks: with all of these freed, the heap is at
    // 0 and the arrow can still be locked.
    EXPECT_EQ(machine.system.globalHeap.bytesInUse(), 0u);
    EXPECT_EQ(machine.system.arrowLocks, 0);
    EXPECT_NE(GlobalLock(arrow), nullptr) << "the arrow is none of them";
    GlobalUnlock(arrow);
}

TEST(GlobalAllocTest, ZeroInitClearsTheBlock) {
    Machine machine;
    // Both flag sets include zero initialisation, one for a moveable and the other for a fixed
    // block, and GlobalLock must give a pointer for either.
    for (UINT flags : {UINT{GHND}, UINT{GPTR}}) {
        HGLOBAL h = GlobalAlloc(flags, 5000);
        ASSERT_NE(h, 0);
        const auto* block = static_cast<const BYTE*>(GlobalLock(h));
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(std::all_of(block, block + 5000, [](BYTE b) { return b == 0; })) << flags;
        GlobalUnlock(h);
        EXPECT_EQ(GlobalFree(h), 0);
    }
}

TEST(GlobalAllocTest, NestedLocksUnlockInTurnAndALockedBlockIsNotFreed) {
    Machine machine;
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 64);
    ASSERT_NE(h, 0);
    void* first = GlobalLock(h);
    EXPECT_EQ(GlobalLock(h), first);
    // A block can be freed only at a lock count of 0. Until then GlobalFree returns the handle
    // itself, its sign of refusal, and leaves the block and its locks as they were.
    EXPECT_EQ(GlobalFree(h), h) << "locked twice";
    EXPECT_EQ(GlobalUnlock(h), TRUE);
    EXPECT_EQ(GlobalFree(h), h) << "still locked once";
    EXPECT_EQ(GlobalUnlock(h), FALSE);
    EXPECT_EQ(GlobalUnlock(h), FALSE) << "unlocking more than locked";
    EXPECT_EQ(GlobalFree(h), 0);
    EXPECT_EQ(GlobalLock(h), nullptr) << "freed";
    // After the free the handle stands for nothing, so locking gives null and another free returns
    // the handle.
    EXPECT_EQ(GlobalFree(h), h) << "freed twice";
}

TEST(GlobalAllocTest, TheArrowAndHandlesOfNoBlockAreNotFreed) {
    Machine machine;
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    for (HGLOBAL h : {arrow, static_cast<HGLOBAL>(0x7777), static_cast<HGLOBAL>(0)})
        EXPECT_EQ(GlobalFree(h), h) << "handle " << h;
    // The arrow must still lock and unlock after the attempt to free it, which shows more than the
    // returned handle does.
    EXPECT_NE(GlobalLock(arrow), nullptr);
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
}

struct GlobalRequestCase {
    const char* name;
    DWORD memory;
    DWORD request;
    bool given;
};

class GlobalAllocSizeTest : public testing::TestWithParam<GlobalRequestCase> {};

TEST_P(GlobalAllocSizeTest, GivesWhatIsFreeAndNothingElse) {
    Machine machine(WithGlobalMemory(GetParam().memory));
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, GetParam().request);
    EXPECT_EQ(h != 0, GetParam().given);
    // The global heap counts exactly the bytes asked for, with no header added, which is why the
    // row All can have 65536 of 65536.
    EXPECT_EQ(machine.system.globalHeap.bytesInUse(), GetParam().given ? GetParam().request : 0u);
    if (h != 0) {
        EXPECT_EQ(GlobalFree(h), 0);
    }
    // A refusal took nothing: half the memory is still there to be had.
    HGLOBAL half = GlobalAlloc(GMEM_MOVEABLE, GetParam().memory / 2);
    EXPECT_NE(half, 0);
    GlobalFree(half);
}

// A request of 0 is refused and not given an empty block. 0xFFFFFFFF would wrap to a small number
// if anything were added to it in 32 bits.
INSTANTIATE_TEST_SUITE_P(Requests, GlobalAllocSizeTest,
                         testing::Values(GlobalRequestCase{"All", 65536, 65536, true},
                                         GlobalRequestCase{"OneMore", 65536, 65537, false},
                                         GlobalRequestCase{"Nothing", 65536, 0, false},
                                         GlobalRequestCase{"FourGigabytes", 65536, 0xFFFFFFFF, false},
                                         GlobalRequestCase{"OneMegabyteOfFour", 4 << 20, 1 << 20, true}),
                         named_cases::ByName());

// Either heap: a block that leaves no room for another like it gives its room back when freed.
struct ReuseCase {
    const char* name;
    layer::Machine machine;
    DWORD block;
    HANDLE (*allocate)(DWORD bytes);
    HANDLE (*free)(HANDLE block);  // 0 when freed
};

class FreedTest : public testing::TestWithParam<ReuseCase> {};

TEST_P(FreedTest, FreeReturnsZeroAndLetsTheSpaceBeHadAgain) {
    Machine machine(GetParam().machine);
    HANDLE first = GetParam().allocate(GetParam().block);
    ASSERT_NE(first, 0);
    // The first block takes more than half the heap, 600 of 1024 or 60000 of 100000, so the second
    // can be had only after the first is freed.
    EXPECT_EQ(GetParam().allocate(GetParam().block), 0) << "two such blocks cannot fit";
    EXPECT_EQ(GetParam().free(first), 0);
    HANDLE again = GetParam().allocate(GetParam().block);
    EXPECT_NE(again, 0);
    EXPECT_EQ(GetParam().free(again), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Heaps, FreedTest,
    testing::Values(
        ReuseCase{"Local", WithHeap(1024), 600,
                  [](DWORD bytes) -> HANDLE { return LocalAlloc(LMEM_FIXED, static_cast<UINT>(bytes)); },
                  [](HANDLE block) -> HANDLE { return LocalFree(block); }},
        ReuseCase{"Global", WithGlobalMemory(100000), 60000,
                  [](DWORD bytes) -> HANDLE { return GlobalAlloc(GMEM_MOVEABLE, bytes); },
                  [](HANDLE block) -> HANDLE { return GlobalFree(block); }}),
    named_cases::ByName());

TEST(GlobalAllocTest, InjectedFailuresGiveZeroOrNull) {
    {
        // Each machine has a scope of its own, so the first is gone before the second starts and
        // becomes the current one.
        Machine machine(Failing(Service::GlobalAlloc));
        EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 16), 0);
        EXPECT_EQ(GlobalAlloc(GHND, 1), 0);
        EXPECT_EQ(machine.system.globalHeap.bytesInUse(), 0u);
    }
    {
        Machine machine(Failing(Service::GlobalLock));
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
        ASSERT_NE(h, 0);
        EXPECT_EQ(GlobalLock(h), nullptr);
        EXPECT_EQ(GlobalUnlock(h), FALSE);
        // The lock that failed must not have been counted, or the block could never be freed.
        EXPECT_EQ(GlobalFree(h), 0) << "never locked";
    }
}

// A live block's handle is never handed out again, to a block or anything else.
TEST(GlobalAllocTest, ALiveBlocksHandleIsNeverReissued) {
    Machine machine;
    HGLOBAL kept = GlobalAlloc(GMEM_MOVEABLE, 16);
    ASSERT_NE(kept, 0);
    // The loop runs 65636 times, more than there are 16-bit values, so handles given out by
    // counting up must wrap round and pass the one in use. That handle has to be skipped.
    for (int i = 0; i < 0x10000 + 100; ++i) {
        HGLOBAL passing = GlobalAlloc(GMEM_MOVEABLE, 16);
        ASSERT_NE(passing, 0) << "allocation " << i;
        ASSERT_NE(passing, kept) << "allocation " << i;
        ASSERT_EQ(GlobalFree(passing), 0);
    }
    EXPECT_EQ(GlobalFree(kept), 0);
}

TEST(GlobalLockTest, InjectedFailureGivesNullAndLeavesNothingLocked) {
    Machine machine(Failing(Service::GlobalLock));
    HCURSOR arrow = LoadCursor(NULL, IDC_ARROW);
    ASSERT_NE(arrow, 0);
    EXPECT_EQ(GlobalLock(arrow), nullptr);
    EXPECT_EQ(machine.system.arrowLocks, 0);
    // With no lock taken, the unlock finds nothing to release and must leave the count at 0.
    EXPECT_EQ(GlobalUnlock(arrow), FALSE);
}

}  // namespace
