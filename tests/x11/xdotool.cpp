/*
 * Drives a display from outside: clicks and pointer moves go through the xdotool program, run as a
 * child process, while windows are found by title over an Xlib connection. WaitForWindow walks the
 * window tree again and again until a title matches or time runs out. ClickOnce builds on Xdotool
 * and keeps the time of the last click for the whole process, so that two calls in a row do not
 * make a double click.
 */
#include "xdotool.h"

#include <optional>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include "process.h"
#include "xerror_trap.h"
#include "xhandles.h"
#include "xproperty.h"
#include "xserver.h"

namespace xtest {

namespace {

constexpr auto kToolBound = std::chrono::seconds(10);

// A text property's bytes as they are stored; nothing when the window has none.
std::optional<std::string> TextProperty(Display* dpy, Window window, Atom property) {
    std::optional<x11::Property> text = x11::ReadProperty(dpy, window, property);
    // Only format 8 holds bytes; anything else counts as having no title.
    if (!text || text->format != 8) return std::nullopt;
    return text->text();
}

bool Named(Display* dpy, Window window, const std::string& name, Atom netWmName) {
    // The whole title has to match, in either property. A missing property equals no string, so an
    // empty `name` does not match an untitled window.
    return TextProperty(dpy, window, netWmName) == name ||
           TextProperty(dpy, window, XA_WM_NAME) == name;
}

Window Find(Display* dpy, Window window, const std::string& name, Atom netWmName) {
    XWindowAttributes attributes;
    // Nothing below an unmapped window can be seen, so its whole subtree is skipped. A window that
    // has just gone away ends here too.
    if (!XGetWindowAttributes(dpy, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    // Tested before the children, so the outermost window of that title wins.
    if (Named(dpy, window, name, netWmName)) return window;
    Window root = 0, parent = 0;
    Window* raw = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(dpy, window, &root, &parent, &raw, &count)) return 0;
    // Frees Xlib's array on every way out, the return inside the loop included. The array runs
    // from bottom to top, hence the countdown.
    x11::XFreeHandle<Window> children(raw);
    // Topmost first, as a person would see it.
    for (unsigned int i = count; i > 0; --i)
        if (Window found = Find(dpy, children.get()[i - 1], name, netWmName)) return found;
    return 0;
}

}  // namespace

ToolResult Xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    Process tool(std::move(argv), {"DISPLAY=" + display},
                 ProcessOptions{.output = Output::Separate});
    ToolResult result;
    if (!tool.started()) {
        result.err = tool.error();
        return result;
    }
    // No exit status within the bound becomes -1, which cannot pass for success.
    result.status = tool.wait(kToolBound).value_or(-1);
    result.out = tool.output();
    result.err = tool.errorOutput();
    return result;
}

unsigned long WaitForWindow(const std::string& display, const std::string& name,
                            std::chrono::milliseconds timeout,
                            const std::function<bool()>& worthWaiting) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    DisplayPtr connection = OpenDisplay(display);
    if (!connection) return 0;
    Display* dpy = connection.get();
    const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    for (;;) {
        Window found = 0;
        {
            // Windows may go away while they are looked at.
            x11::ErrorTrap trap(dpy);
            // Each pass has its own trap, so an error from one does not carry over into the next.
            found = Find(dpy, DefaultRootWindow(dpy), name, netWmName);
        }
        // Tested after the search, so even a timeout of 0 looks once. On a timeout `found` is 0.
        if (found != 0 || std::chrono::steady_clock::now() >= deadline) return found;
        // Asked only after a search that found nothing, so a window already there is returned
        // whatever this would say.
        if (worthWaiting && !worthWaiting()) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

ToolResult ClickOnce(const std::string& display, unsigned long window) {
    // The end of the last click, measured after it returned: the server saw its press before.
    static std::chrono::steady_clock::time_point lastClick;
    ToolResult moved =
        Xdotool(display, {"mousemove", "--window", std::to_string(window), "10", "10"});
    if (moved.status != 0) return moved;
    // Waits only for what is left of the double-click time, and not at all once it has passed. The
    // pointer has moved by then, so the click follows directly.
    std::this_thread::sleep_until(lastClick + kIconDoubleClickTime);
    ToolResult clicked = Xdotool(display, {"click", "1"});
    lastClick = std::chrono::steady_clock::now();
    return clicked;
}

}  // namespace xtest
