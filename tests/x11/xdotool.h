// xdotool on a given display, and waiting for a window to show.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace xtest {

struct ToolResult {
    int status = -1;  // as Process::wait gives it; -1 when it did not end within 10 s
    std::string out;  // its stdout
    std::string err;  // its stderr
};
ToolResult Xdotool(const std::string& display, const std::vector<std::string>& args);

// The visible (viewable) window whose name, _NET_WM_NAME or WM_NAME, is exactly `name`, polled
// until `timeout` or until `worthWaiting` (when given) turns false, as when the program that was
// to show it has ended; 0 when none appears. The first found, searching the tree depth first.
unsigned long WaitForWindow(const std::string& display, const std::string& name,
                            std::chrono::milliseconds timeout,
                            const std::function<bool()>& worthWaiting = {});

}  // namespace xtest
