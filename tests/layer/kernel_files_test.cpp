// KERNEL: the host's files, read through _lopen, _lread, _hread, _llseek and _lclose.
#include <gtest/gtest.h>

#include <fcntl.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "named_cases.h"
#include "test_machine.h"
#include "temp_dir.h"
#include "utf8_path.h"

namespace {

using fixtures::Machine;
using fixtures::TempDir;
using named_cases::PrintTo;

// The step of 7 is odd, so all 256 byte values come up before the pattern repeats: 1, 8, 15 and so
// on. Data read from the wrong place therefore shows, unless it is off by a multiple of 256.
std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return bytes;
}

// A file of `n` Counting bytes on a machine of its own, opened for reading.
struct CountingFile {
    // Members are initialised in the order they are declared, and that order matters: the machine
    // must be running before _lopen is called, and the folder and the bytes must exist before the
    // file is written. Nothing here closes `hf`; each test does so itself, and checks for
    // HFILE_ERROR before using it.
    explicit CountingFile(std::size_t n)
        : bytes(Counting(n)), hf(_lopen(dir.file("data.bin", bytes).c_str(), OF_READ)) {}
    Machine machine;
    TempDir dir;
    const std::vector<std::uint8_t> bytes;
    // The handle stays readable as a value after _lclose, which lets a test try it again once it
    // is closed.
    const HFILE hf;
};

// _lread reads up to a UINT's count, _hread (the platform's huge read) up to a LONG's, by the
// same rule: at most the count, the bytes past what was read left as they were.
enum class Read { Lread, Hread };

// `expected` is the call's return value: the bytes read, or HFILE_ERROR for a refused count.
struct ReadCase {
    Read read;
    std::size_t fileBytes;
    LONG count;
    LONG expected;

    // Test names must be unique within a suite, so the name joins all three inputs; 326 bytes with
    // a count of 326 appears for both functions and differs only in the prefix.
    std::string name() const {
        return std::string(read == Read::Lread ? "Lread" : "Hread") + "File" +
               std::to_string(fileBytes) + "Count" + named_cases::Number(count);
    }
};

class ReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(ReadTest, FillsAtMostTheCountAndLeavesTheRestAlone) {
    const ReadCase& c = GetParam();
    const CountingFile file(c.fileBytes);
    const auto& bytes = file.bytes;
    const HFILE hf = file.hf;
    ASSERT_NE(hf, HFILE_ERROR);
    // The 64 extra bytes of 0xCC reveal a write past the count. The count is raised to at least 0
    // first, since -1 turned into a size would ask for an enormous buffer.
    std::vector<BYTE> buffer(static_cast<std::size_t>(std::max<LONG>(c.count, 0)) + 64, 0xCC);
    // The Lread rows stay at or below 0xFFF0, so narrowing the count to UINT loses nothing.
    const LONG read = c.read == Read::Lread
                          ? static_cast<LONG>(_lread(hf, buffer.data(), static_cast<UINT>(c.count)))
                          : _hread(hf, buffer.data(), c.count);
    EXPECT_EQ(read, c.expected);
    // An error counts as nothing read, so for a count of -1 the whole buffer must still hold 0xCC.
    const std::size_t got = c.expected < 0 ? 0 : static_cast<std::size_t>(c.expected);
    for (std::size_t i = 0; i < got; ++i) ASSERT_EQ(buffer[i], bytes[i]) << "byte " << i;
    for (std::size_t i = got; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xCC) << "byte " << i << " past what was read";
    EXPECT_EQ(_lclose(hf), 0);
}

// The rows cover a count below, equal to and above the file's size, an empty file and a count of
// 0. The Hread row of 0x10000 is the first count that 16 bits cannot hold: cut to 16 bits it would
// read nothing.
INSTANTIATE_TEST_SUITE_P(
    Sizes, ReadTest,
    testing::Values(ReadCase{Read::Lread, 100, 10, 10}, ReadCase{Read::Lread, 326, 326, 326},
                    ReadCase{Read::Lread, 326, 70, 70}, ReadCase{Read::Lread, 7, 326, 7},
                    ReadCase{Read::Lread, 0, 16, 0}, ReadCase{Read::Lread, 100, 0, 0},
                    ReadCase{Read::Lread, 70000, 0xFFF0, 0xFFF0},
                    // One read of more than 64 KB.
                    ReadCase{Read::Hread, 200000, 200000, 200000},
                    ReadCase{Read::Hread, 70000, 0x10000, 0x10000},
                    ReadCase{Read::Hread, 70000, 100000, 70000},
                    ReadCase{Read::Hread, 326, 326, 326}, ReadCase{Read::Hread, 0, 10, 0},
                    ReadCase{Read::Hread, 100, 0, 0},
                    ReadCase{Read::Hread, 100, -1, HFILE_ERROR}),
    named_cases::ByName());

TEST(LreadPositionTest, SuccessiveReadsContinueWhereTheLastStopped) {
    const CountingFile file(100);
    const auto& bytes = file.bytes;
    const HFILE hf = file.hf;
    ASSERT_NE(hf, HFILE_ERROR);
    std::vector<BYTE> first(40), second(100);
    ASSERT_EQ(_lread(hf, first.data(), 40), 40u);
    // The second read asks for 100 bytes but 40 of the 100 are gone, so it gets the remaining 60;
    // the next one gets 0, which means the end and not an error.
    ASSERT_EQ(_lread(hf, second.data(), 100), 60u);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(second.begin(), second.begin() + 60, bytes.begin() + 40));
    EXPECT_EQ(_lread(hf, second.data(), 100), 0u) << "at the end of the file";
    EXPECT_EQ(_lclose(hf), 0);
}

// ---- _llseek: where the next read starts, and the file's size ----

struct SeekCase {
    const char* name;
    LONG offset;
    int origin;
    LONG expected;  // the new position, or HFILE_ERROR with the position kept at 3
};

class LlseekTest : public testing::TestWithParam<SeekCase> {};

// Three bytes are read first so that a seek from the current position differs from one from the
// start. The byte read after the seek then proves that the position really moved, beyond what the
// return value claims: for CurrentPlus5 it is byte 8, which holds 8 * 7 + 1 = 57.
TEST_P(LlseekTest, MovesWhereTheNextReadStarts) {
    const CountingFile file(100);
    const auto& bytes = file.bytes;
    const HFILE hf = file.hf;
    ASSERT_NE(hf, HFILE_ERROR);
    BYTE first[3];
    ASSERT_EQ(_lread(hf, first, 3), 3u);

    EXPECT_EQ(_llseek(hf, GetParam().offset, GetParam().origin), GetParam().expected);
    // A refused seek must leave the position at 3, so the next read has to deliver byte 3.
    const LONG at = GetParam().expected == HFILE_ERROR ? 3 : GetParam().expected;
    BYTE next = 0xCC;
    if (at < 100) {
        ASSERT_EQ(_lread(hf, &next, 1), 1u);
        EXPECT_EQ(next, bytes[static_cast<std::size_t>(at)]);
    } else {
        EXPECT_EQ(_lread(hf, &next, 1), 0u) << "past the end there is nothing to read";
    }
    EXPECT_EQ(_lclose(hf), 0);
}

// Origins 0, 1 and 2 count from the start, the current position and the end. Going past the end is
// allowed (100 + 10 = 110), going before the start is not (100 - 101 = -1), and 100 + 0x7FFFFFFF
// is more than a LONG holds.
INSTANTIATE_TEST_SUITE_P(
    Origins, LlseekTest,
    testing::Values(SeekCase{"StartPlus10", 10, 0, 10}, SeekCase{"StartPlus0", 0, 0, 0},
                    SeekCase{"CurrentPlus5", 5, 1, 8}, SeekCase{"CurrentMinus3", -3, 1, 0},
                    SeekCase{"EndIsTheSize", 0, 2, 100}, SeekCase{"EndMinus4", -4, 2, 96},
                    SeekCase{"PastTheEnd", 10, 2, 110},
                    SeekCase{"BeforeTheStart", -1, 0, HFILE_ERROR},
                    SeekCase{"BeforeTheStartFromTheEnd", -101, 2, HFILE_ERROR},
                    SeekCase{"BeyondALongFromTheEnd", 0x7FFFFFFF, 2, HFILE_ERROR},
                    SeekCase{"NoSuchOrigin", 0, 3, HFILE_ERROR},
                    SeekCase{"NegativeOrigin", 0, -1, HFILE_ERROR}),
    named_cases::ByName());

// The platform counts positions in a LONG: a file longer than that ends, for the program, at the
// last position a LONG holds, however much longer it is (past 2 GiB, past 4 GiB), and no read
// or seek goes beyond it.
class LlseekPastALongTest : public testing::TestWithParam<std::uintmax_t> {};

TEST_P(LlseekPastALongTest, TheFileEndsWhereALongStops) {
    Machine machine;
    TempDir dir;
    // Only the first 16 bytes carry the pattern; the enlarged file reads as zeros after them.
    const std::string path = dir.file("huge.cur", Counting(16));
    std::error_code ec;
    std::filesystem::resize_file(path, GetParam(), ec);  // sparse: nothing written
    // Not every file system can hold a file this large, and that says nothing about the layer, so
    // the test is skipped there.
    if (ec) GTEST_SKIP() << "no file of " << GetParam() << " bytes here: " << ec.message();
    HFILE hf = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    EXPECT_EQ(_llseek(hf, 0, 2), 0x7FFFFFFF);
    std::vector<BYTE> buffer(64, 0xCC);
    EXPECT_EQ(_lread(hf, buffer.data(), 64), 0u) << "nothing past the end";
    // Sixteen bytes before the last position, 0x7FFFFFFF - 0x10 = 0x7FFFFFEF, a read of 64 gets
    // just 16, although the file on the host goes on.
    EXPECT_EQ(_llseek(hf, -16, 2), 0x7FFFFFEF);
    EXPECT_EQ(_hread(hf, buffer.data(), 64), 16) << "up to the end, no further";
    EXPECT_EQ(buffer[16], 0xCC);
    EXPECT_EQ(_llseek(hf, 0x7FFFFFF0, 0), 0x7FFFFFF0);
    // 0x7FFFFFF0 + 0x20 would be 0x80000010, beyond a LONG. The seek by 0 that follows reports the
    // position without moving it.
    EXPECT_EQ(_llseek(hf, 0x20, 1), HFILE_ERROR);
    EXPECT_EQ(_llseek(hf, 0, 1), 0x7FFFFFF0) << "the position is kept";
    // Back at the start the file must read normally, so the limit at the far end has not harmed
    // the handle.
    EXPECT_EQ(_llseek(hf, 0, 0), 0);
    EXPECT_EQ(_lread(hf, buffer.data(), 16), 16u);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 16, Counting(16).begin()));
    EXPECT_EQ(_lclose(hf), 0);
}

// The sizes are one byte more than the last position, 3 GiB, and 4 GiB plus 326. The last would
// look like a file of 326 bytes if its size were cut to 32 bits.
INSTANTIATE_TEST_SUITE_P(Sizes, LlseekPastALongTest,
                         testing::Values(std::uintmax_t{1} << 31, std::uintmax_t{3} << 30,
                                         (std::uintmax_t{1} << 32) + 326),
                         named_cases::Numbered{"Bytes"});

// ---- _hread: one read of more than 64 KB ----

TEST(HreadTest, ReadsFromWhereASeekLeftItAndNotFromAClosedFile) {
    const CountingFile file(100000);
    const auto& bytes = file.bytes;
    const HFILE hf = file.hf;
    ASSERT_NE(hf, HFILE_ERROR);
    std::vector<BYTE> buffer(100000, 0xCC);
    ASSERT_EQ(_llseek(hf, 0, 2), 100000);
    // A read at the end gives 0, while the reads after the close below give HFILE_ERROR; callers
    // can tell the two apart.
    EXPECT_EQ(_hread(hf, buffer.data(), 100000), 0);
    ASSERT_EQ(_llseek(hf, 30000, 0), 30000);
    // From 30000 on, 70000 of the 100000 bytes are left, still more than 64 KB in one call.
    ASSERT_EQ(_hread(hf, buffer.data(), 100000), 70000);
    EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + 70000, bytes.begin() + 30000));
    EXPECT_EQ(_lclose(hf), 0);
    EXPECT_EQ(_hread(hf, buffer.data(), 10), HFILE_ERROR);
    EXPECT_EQ(_llseek(hf, 0, 0), HFILE_ERROR);
    EXPECT_EQ(_hread(HFILE_ERROR, buffer.data(), 10), HFILE_ERROR);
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
    // The file `hb` was read to its end in between, yet this read must go on at the third byte of
    // `ha`, which is 3.
    ASSERT_EQ(_lread(ha, x, 2), 2u);
    EXPECT_EQ(x[0], 3);
    EXPECT_EQ(_lclose(ha), 0);
    EXPECT_EQ(_lclose(hb), 0);
}

// What a name can stand for when it cannot be opened as a file; Empty and Null are names that
// point to nothing at all.
enum class NotAFile { Missing, Directory, Fifo, Empty, Null };

struct RefusedCase {
    const char* name;
    NotAFile kind;
};

class LopenRefusedTest : public testing::TestWithParam<RefusedCase> {};

// A FIFO without a writer must be turned away at once. Should the open wait on it, a writer
// is brought in after a while so that the test reports the fault instead of hanging.
TEST_P(LopenRefusedTest, GivesErrorWithoutBlocking) {
    Machine machine;
    TempDir dir;
    std::string path;
    switch (GetParam().kind) {
    case NotAFile::Missing: path = (dir.path() / "missing.cur").string(); break;
    case NotAFile::Directory: path = dir.dir("folder.cur"); break;
    case NotAFile::Fifo:
#ifdef _WIN32
        GTEST_SKIP() << "Windows has no FIFO in its file system";
#endif
        path = dir.fifo("pipe.cur");
        break;
    case NotAFile::Empty: path = ""; break;
    case NotAFile::Null: break;
    }
    // `name` points into `path`, so `path` must not change while the other thread is using it.
    const char* name = GetParam().kind == NotAFile::Null ? nullptr : path.c_str();

    // The open runs on a thread of its own, so that this one can stop waiting after three seconds
    // and act.
    auto opened = std::async(std::launch::async, [name] { return _lopen(name, OF_READ); });
    bool blocked = opened.wait_for(std::chrono::seconds(3)) == std::future_status::timeout;
#ifndef _WIN32
    if (blocked) {
        // Opening the write end releases a reader that waits on the FIFO. O_NONBLOCK keeps this
        // open from waiting in its turn: with no reader there it fails at once, hence the check
        // before the close.
        int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_TRUE(opened.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
            << "_lopen is stuck";
        if (writer >= 0) ::close(writer);
    }
#endif
    HFILE hf = opened.get();
    // The result alone is not enough: an open that gave HFILE_ERROR only after a writer came must
    // fail the test as well.
    EXPECT_FALSE(blocked) << "_lopen waited on " << GetParam().name;
    EXPECT_EQ(hf, HFILE_ERROR);
    if (hf != HFILE_ERROR) _lclose(hf);
}

INSTANTIATE_TEST_SUITE_P(Paths, LopenRefusedTest,
                         testing::Values(RefusedCase{"Missing", NotAFile::Missing},
                                         RefusedCase{"Directory", NotAFile::Directory},
                                         RefusedCase{"Fifo", NotAFile::Fifo},
                                         RefusedCase{"EmptyName", NotAFile::Empty},
                                         RefusedCase{"NullName", NotAFile::Null}),
                         named_cases::ByName());

TEST(LopenTest, ModesOtherThanReadFailAndTouchNothing) {
    Machine machine;
    TempDir dir;
    const auto bytes = Counting(20);
    std::string existing = dir.file("data.bin", bytes);
    std::string missing = (dir.path() / "new.bin").string();
    // Each mode is tried on a file that exists and on one that does not. The checks after the loop
    // then show that nothing was created and that the existing file was not cut short.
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
    // Each mode gets a fresh handle, whose reading starts at the first byte, so the sharing bits
    // change neither the open nor the position.
    for (int mode : {OF_READ | OF_SHARE_DENY_NONE, OF_READ | OF_SHARE_DENY_WRITE}) {
        HFILE hf = _lopen(existing.c_str(), mode);
        EXPECT_NE(hf, HFILE_ERROR) << "mode " << mode;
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
    // _lread returns a UINT, so its error is HFILE_ERROR converted to that type. The buffer must
    // stay as it was.
    EXPECT_EQ(_lread(hf, buffer, 4), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(buffer[0], 0xCC);
    // Handles that were never given out, and the error value itself, must be refused like a closed
    // one.
    for (HFILE never : {static_cast<HFILE>(0), static_cast<HFILE>(77), HFILE_ERROR})
        EXPECT_EQ(_lclose(never), HFILE_ERROR) << "handle " << never;
}

// ---- What the host's file system must not change ----

// Windows' C library stops a file opened as text at its first 0x1A byte: a cursor's masks hold
// any byte, so every byte must be read, on every platform.
TEST(LreadBinaryTest, ReadsAFileHolding0x1ABytesWhole) {
    Machine machine;
    TempDir dir;
    std::vector<std::uint8_t> bytes(326, 0x1A);
    // Every third byte takes another value, which leaves 0x1A already at index 1: a read as text
    // would stop after one byte.
    for (std::size_t i = 0; i < bytes.size(); i += 3) bytes[i] = static_cast<std::uint8_t>(i);
    // Indexes 10 and 11 hold a carriage return and a line feed, which a read as text would join
    // into one, giving 325 bytes instead of 326.
    bytes[10] = '\r';
    bytes[11] = '\n';
    HFILE hf = _lopen(dir.file("eof-bytes.cur", bytes).c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR);
    std::vector<BYTE> buffer(400, 0xCC);
    EXPECT_EQ(_lread(hf, buffer.data(), 400), 326u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    EXPECT_EQ(_lclose(hf), 0);
}

struct NameCase {
    const char* name;
    const char* fileName;  // UTF-8
};

class LopenNameTest : public testing::TestWithParam<NameCase> {};

// Names are UTF-8 inside MOXEL; the host must open them by the same name, whatever its own
// encoding of names (UTF-16 on Windows).
TEST_P(LopenNameTest, OpensAFileByItsUtf8Name) {
    Machine machine;
    TempDir dir;
    const std::vector<std::uint8_t> bytes = Counting(326);
    const std::string path = dir.file(GetParam().fileName, bytes);
    // This makes sure the file was created under the name meant, so that a failure below lies with
    // _lopen and not with the fixture.
    EXPECT_TRUE(std::filesystem::exists(dir.path() / layer::PathOfUtf8(GetParam().fileName)));
    HFILE hf = _lopen(path.c_str(), OF_READ);
    ASSERT_NE(hf, HFILE_ERROR) << path;
    std::vector<BYTE> buffer(326);
    EXPECT_EQ(_lread(hf, buffer.data(), 326), 326u);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), buffer.begin()));
    EXPECT_EQ(_lclose(hf), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Names, LopenNameTest,
    testing::Values(NameCase{"Ascii", "plain.cur"}, NameCase{"Latin", "H\u00e4nde.cur"},
                    NameCase{"Greek", "\u03b2\u03ad\u03bb\u03bf\u03c2.cur"},
                    NameCase{"BeyondTheBasicPlane", "\U0001F5B1.cur"}),
    named_cases::ByName());

#ifdef _WIN32
// What is not UTF-8 names no file: it is refused, not guessed at.
TEST(LopenNameTest, RefusesANameThatIsNotUtf8) {
    Machine machine;
    TempDir dir;
    // A file with the correctly spelled name is there, so an open that repaired or skipped the
    // broken bytes could find it and would be noticed.
    dir.file("H\u00e4nde.cur", Counting(326));
    const char* refused[] = {
        "H\xE4nde.cur",          // Latin-1
        "H\xC3nde.cur",          // a lead byte without its follower
        "H\xC3\xA4\xA4nde.cur",  // a follower without its lead
        "H\xC0\xA4nde.cur",     // an overlong form
        "\xED\xA0\x80.cur",      // a surrogate
    };
    for (const char* name : refused) {
        const std::string full = dir.path().string() + "\\" + name;
        EXPECT_EQ(_lopen(full.c_str(), OF_READ), HFILE_ERROR) << name;
    }
}
#endif

}  // namespace
