// The layer's trace: why a service did not do what it was asked, one line each, as Wine's debug
// channels leave one where Windows itself says nothing. Off unless the environment's MOXEL_TRACE
// is set (to anything but nothing or 0), which is read once, when the first line would be
// written; the lines then go to standard error, and nothing else of the layer is ever printed.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace layer {

// Where the lines go instead of standard error, whatever MOXEL_TRACE says, while one is set (for
// the layer's tests); an empty one puts standard error back. Returns the one before.
using TraceSink = std::function<void(std::string_view line)>;
TraceSink SetTraceSink(TraceSink sink);

// Lines are wanted: asked for by MOXEL_TRACE, or taken by a sink.
bool Tracing();

// "trace:AREA:SERVICE: WHY", AREA the layer's (kernel, user, gdi, shell, commdlg).
void Trace(std::string_view area, std::string_view service, std::string_view why);

// The same, with the reason made only when it is wanted. A reason that cannot be made (no memory
// for its text) is left out; nothing thrown gets past this.
template <typename MakeWhy>
    requires std::is_invocable_r_v<std::string, MakeWhy>
void Trace(std::string_view area, std::string_view service, MakeWhy&& why) {
    if (!Tracing()) return;
    try {
        Trace(area, service, std::string_view(std::forward<MakeWhy>(why)()));
    } catch (const std::exception&) {
    }
}

// Why a service failed on a machine made to fail it (Machine::failing).
inline constexpr char kMadeToFail[] = "the machine is made to fail it";

// A handle as the trace shows it: "0x0104".
std::string HandleText(unsigned handle);
// A name as the trace shows it: "\"NAME\"", or "#N" for one given by number, or "no name".
std::string NameText(const char* name);

}  // namespace layer
