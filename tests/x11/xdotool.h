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

// MOXEL's double-click time where the desktop's settings give none (Net/DoubleClickTime).
inline constexpr std::chrono::milliseconds kIconDoubleClickTime{300};

// A single click of the left button on the window, at (10, 10) in it, as a user's click that is
// meant as one: it comes once the double-click time has passed since the last click made so,
// which it would otherwise make a double click of. The status of the click.
ToolResult ClickOnce(const std::string& display, unsigned long window);

// The visible (viewable) window whose name, _NET_WM_NAME or WM_NAME, is exactly `name`, polled
// until `timeout` or until `worthWaiting` (when given) turns false, as when the program that was
// to show it has ended; 0 when none appears. The first found, searching the tree depth first.
unsigned long WaitForWindow(const std::string& display, const std::string& name,
                            std::chrono::milliseconds timeout,
                            const std::function<bool()>& worthWaiting = {});

}  // namespace xtest
