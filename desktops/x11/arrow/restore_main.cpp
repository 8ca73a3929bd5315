// moxel-restore DISPLAY [PID STARTED]: what the guardian becomes when moxel ended with its arrow
// in place. It puts the theme's arrow back, as moxel's own ending would have, on moxel's server
// (PID, started then, when moxel knew it): a server that has ended took moxel's cursors with it,
// and another one now at the display's name was never moxel's to change.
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
    if (argc != 2 && argc != 4) return 2;
    std::optional<x11::ServerProcess> server;
    if (argc == 4) {
        const auto pid = Parse<pid_t>(argv[2]);
        const auto started = Parse<unsigned long long>(argv[3]);
        if (!pid || *pid <= 0 || !started) return 2;
        server = x11::ServerProcess{*pid, *started};
        if (!x11::StillRuns(*server)) return 0;
    }
    x11::ArrowReplacer(argv[1], server).restoreOriginal();
    return 0;
}
