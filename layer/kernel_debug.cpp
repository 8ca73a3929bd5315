// KERNEL: the debugger's output, shown on the layer's trace.
#include <string_view>

#include "trace.h"
#include "win16.h"

// A line each; its own line ends are the trace's.
void WINAPI OutputDebugString(LPCSTR lpszOutputString) {
    std::string_view text = lpszOutputString != nullptr ? lpszOutputString : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    layer::Trace("kernel", "OutputDebugString", text);
}
