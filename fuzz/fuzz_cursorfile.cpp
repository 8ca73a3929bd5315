// Any bytes as a cursor file: read by the cursor reader, and applied by the program itself on a
// simulated machine. A classic file must give exactly the documented conversion; a file refused
// must leave the arrow as it was, and no memory behind.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "cursorart.h"
#include "cursorfile.h"
#include "cursorreduce.h"
#include "fuzz_check.h"
#include "moxel.h"
#include "platform.h"
#include "simdesktop.h"
#include "system.h"

namespace {

using Prefix = std::array<std::uint8_t, CUR_PREFIXSIZE>;

// The conversion as the program's description gives it, byte by byte.
std::vector<BYTE> Documented(const std::uint8_t* file, std::vector<BYTE> shape) {
    shape[0] = file[10];
    shape[1] = 0;
    shape[2] = file[12];
    shape[3] = 0;
    for (int i = 0; i < 128; ++i) {
        shape[static_cast<std::size_t>(12 + i)] = file[198 + 124 - 8 * (i / 4) + i];
        shape[static_cast<std::size_t>(140 + i)] = file[70 + 124 - 8 * (i / 4) + i];
    }
    return shape;
}

// One machine for the whole run, and a file that each input is written to.
struct Machine {
    sim::SimDesktop desktop;
    std::unique_ptr<layer::Platform> platform;
    std::vector<BYTE> initial;
    std::string path;

    Machine() {
        std::string problem;
        platform = layer::Platform::Start(sim::SimMachine(), desktop, problem);
        FUZZ_CHECK(platform != nullptr);
        hCurArrow = LoadCursor(NULL, IDC_ARROW);
        auto shape = platform->user().arrowShape();
        initial.assign(shape.begin(), shape.end());
        std::string folder = (std::filesystem::temp_directory_path() / "moxel-fuzz-XXXXXX").string();
        FUZZ_CHECK(::mkdtemp(folder.data()) != nullptr);
        path = folder + "/input.cur";
    }
    ~Machine() { std::filesystem::remove_all(std::filesystem::path(path).parent_path()); }

    void write(const std::uint8_t* data, std::size_t length) const {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        FUZZ_CHECK(fd >= 0);
        for (std::size_t done = 0; done < length;) {
            const ssize_t put = ::write(fd, data + done, length - done);
            FUZZ_CHECK(put > 0);
            done += static_cast<std::size_t>(put);
        }
        ::close(fd);
    }

    std::vector<BYTE> arrow() const {
        auto shape = platform->user().arrowShape();
        return {shape.begin(), shape.end()};
    }

    void resetArrow() {
        auto* shape = static_cast<BYTE*>(GlobalLock(hCurArrow));
        FUZZ_CHECK(shape != nullptr);
        std::copy(initial.begin(), initial.end(), shape);
        GlobalUnlock(hCurArrow);
        desktop.clearEvents();
    }
};

// The reader alone: what it refuses it leaves untouched; what it takes is a classic prefix.
std::optional<Prefix> Reduced(const std::uint8_t* data, std::size_t length) {
    Prefix prefix;
    prefix.fill(0x5A);
    char why[160] = "";
    if (ReduceCursorFile(data, length, prefix.data(), why, sizeof why) != CUR_REDUCED) {
        FUZZ_CHECK(std::all_of(prefix.begin(), prefix.end(), [](std::uint8_t b) { return b == 0x5A; }));
        FUZZ_CHECK(why[0] != '\0');  // a refusal always says why
        return std::nullopt;
    }
    FUZZ_CHECK(length >= CUR_PREFIXSIZE && length <= CUR_MAXFILESIZE);
    FUZZ_CHECK(IsClassicCursor(prefix.data()));
    auto art = cursorart::FromCurFile(prefix);
    FUZZ_CHECK(art.has_value());
    FUZZ_CHECK((HasVisiblePixel(prefix.data()) != 0) == cursor::HasVisiblePixel(*art));
    return prefix;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t length) {
    static Machine machine;
    const std::optional<Prefix> reduced = Reduced(data, length);

    // What the program must make of the file: a classic prefix as it stands, any other reduced;
    // a file no cursor can be refused by its size, whatever its layout.
    const bool classic = IsCursorFileSize(length) && IsClassicCursor(data);
    std::optional<Prefix> applied;
    if (classic) {
        FUZZ_CHECK(reduced.has_value());
        applied.emplace();
        std::copy(data, data + CUR_PREFIXSIZE, applied->begin());
        // Reduced, a classic file converts as its own prefix does.
        FUZZ_CHECK(Documented(reduced->data(), machine.initial) == Documented(data, machine.initial));
    } else {
        applied = reduced;
    }
    if (applied && !HasVisiblePixel(applied->data())) applied.reset();

    machine.resetArrow();
    machine.write(data, length);
    moxel(0, machine.path.c_str());

    const auto boxes = machine.desktop.lines(sim::EventKind::MessageBox);
    const auto redraws = machine.desktop.lines(sim::EventKind::ArrowRedrawn);
    FUZZ_CHECK(layer::Sys().arrowLocks == 0);
    FUZZ_CHECK(layer::Sys().globalHeap.bytesInUse() == 0);
    if (applied) {
        FUZZ_CHECK(boxes.empty());
        FUZZ_CHECK(redraws.size() == 1);
        FUZZ_CHECK(machine.arrow() == Documented(applied->data(), machine.initial));
    } else {
        FUZZ_CHECK(boxes.size() == 1);
        FUZZ_CHECK(redraws.empty());
        FUZZ_CHECK(machine.arrow() == machine.initial);
    }
    return 0;
}
