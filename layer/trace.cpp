/*
 * Builds one line for each service that did not do its work and hands it to the sink, if one is
 * set, or else to standard error.
 */
#include "trace.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace layer {

namespace {

TraceSink& Sink() {
    static TraceSink sink;
    return sink;
}

bool AskedFor() {
    static const bool asked = [] {
        // "", "0" and an unset variable mean off; "00" means on. Later changes to the environment
        // go unseen.
        const char* value = std::getenv("MOXEL_TRACE");
        return value != nullptr && *value != '\0' && std::string_view(value) != "0";
    }();
    return asked;
}

}  // namespace

TraceSink SetTraceSink(TraceSink sink) { return std::exchange(Sink(), std::move(sink)); }

bool Tracing() { return Sink() || AskedFor(); }

void Trace(std::string_view area, std::string_view service, std::string_view why) {
    if (!Tracing()) return;
    try {
        std::string line = "trace:";
        // For example "trace:user:ShowWindow: no window 0x0104". A sink gets the line without the
        // newline.
        line.append(area).append(":").append(service).append(": ").append(why);
        if (Sink()) {
            Sink()(line);
            return;
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fflush(stderr);
    } catch (const std::exception&) {
        // No room for the line: it is lost, and nothing else.
    }
}

std::string HandleText(unsigned handle) {
    // Six characters and the terminator fit; the mask below keeps it to four digits.
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", handle & 0xFFFFu);
    return text;
}

std::string NameText(const char* name) {
    if (name == nullptr) return "no name";
    const auto number = reinterpret_cast<std::uintptr_t>(name);
    // Tested before the pointer is read as text, because a number is no address to read from.
    if (number <= 0xFFFF) return "#" + std::to_string(number);
    return "\"" + std::string(name) + "\"";
}

}  // namespace layer
