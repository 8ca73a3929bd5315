// moxel-restore DISPLAY INSTANCE [PID STARTED]: what the guardian becomes when moxel ended with
// its arrow in place. It puts the theme's arrow back, as moxel's own ending would have, on moxel's
// server (PID, started then, when moxel knew it): a server that has ended took moxel's cursors
// with it, and another one now at the display's name was never moxel's to change. Nor does it
// when the arrow in place is that of another MOXEL, which runs as the instance now
// (instance_selection.h). INSTANCE is the ended moxel's window, in decimal; 0 for none.
#include <charconv>
#include <optional>
#include <string_view>

#include "arrow_replace.h"
#include "server_process.h"

namespace {

template <typename Number>
std::optional<Number> Parse(std::string_view text) {
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return number;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) return 2;
    const auto instance = Parse<unsigned long>(argv[2]);
    if (!instance) return 2;
    std::optional<x11::ServerProcess> server;
    if (argc == 5) {
        const auto pid = Parse<pid_t>(argv[3]);
        const auto started = Parse<unsigned long long>(argv[4]);
        if (!pid || *pid <= 0 || !started) return 2;
        server = x11::ServerProcess{*pid, *started};
        if (!x11::StillRuns(*server)) return 0;
    }
    x11::ArrowReplacer replacer(argv[1], server);
    replacer.setInstance(*instance);
    replacer.restoreOriginal();
    return 0;
}
