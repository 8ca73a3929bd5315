// moxel-guardian.exe: started by moxel.exe with its process handle and an event it sets while an
// arrow of its own is in place. Once moxel.exe has ended, if the event is still set, the user's
// cursors are put back. moxel.exe never waits for it. moxel.exe starts it as a go-between first
// (--start PROCESS EVENT), which starts the guardian itself and ends, so that the guardian is no
// child of moxel.exe's.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "arrow_record.h"
#include "native/cursor.h"
#include "native/guardian.h"

namespace {

std::optional<std::uintptr_t> Handle(const char* text) {
    std::uintptr_t value = 0;
    const char* end = text + std::strlen(text);
    auto [at, error] = std::from_chars(text, end, value);
    if (error != std::errc() || at != end || value == 0) return std::nullopt;
    return value;
}

}  // namespace

int main(int argc, char** argv) {
    const bool goBetween = argc == 4 && std::strcmp(argv[1], native::kGoBetweenOption) == 0;
    if (argc != 3 && !goBetween) return 2;
    const std::optional<std::uintptr_t> process = Handle(argv[argc - 2]),
                                        changed = Handle(argv[argc - 1]);
    if (!process || !changed) return 2;
    if (goBetween) return native::StartGuardianAlone(*process, *changed) ? 0 : 1;
    if (!native::WaitForProcessEnd(*process)) return 1;
    if (!native::EventIsSet(*changed)) return 0;
    if (std::optional<win32::ArrowRecord> record = win32::ArrowRecord::FromEnvironment())
        return record->guardianRestore() ? 0 : 1;
    return native::RestoreSystemCursors() ? 0 : 1;
}
