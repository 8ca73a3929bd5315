// Arrows that come into view after a change. A client started later loads the arrow afresh from
// the theme, and no earlier change by name touched that cursor; a window manager started (or
// restarted) later sets the root's cursor afresh. The server tells when a cursor comes into view
// (XFixes DisplayCursorNotify, with the cursor's name): one known by an arrow's name that does not
// show our arrow is then changed by name like the others, and when that does not reach it, the
// root's cursor is set to ours again.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include <X11/Xlib.h>

#include "arrow_replace.h"
#include "server_process.h"
#include "xhandles.h"

namespace x11 {

class ArrowWatch {
public:
    // On a connection of its own; null when the server cannot be reached or lacks XFixes 2, or,
    // with a server, when the display's name reaches another: the cursors it puts in place are
    // that server's.
    static std::unique_ptr<ArrowWatch> Start(const std::string& displayName,
                                             const std::optional<ServerProcess>& server = {});
    ~ArrowWatch();
    ArrowWatch(const ArrowWatch&) = delete;
    ArrowWatch& operator=(const ArrowWatch&) = delete;

    // What to wait on: readable when the server has told something.
    int fd() const;

    // The generation whose cursors are put in place of arrows that come into view; nothing, once
    // the theme's are back.
    void follow(const std::optional<ArrowInPlace>& inPlace);

    // Handles all that has arrived. False once the connection is lost: nothing more will come.
    bool handle();

    // The arrow in view now, handled as if it had just come into view: for a watch started after
    // a change, which no cursor shown before it will be told to.
    void arrowNowInView();

private:
    explicit ArrowWatch(DisplayHandle display);
    void arrowInView(unsigned long serial, std::size_t name);

    bool lost_ = false;  // outlives the connection, which may still report its loss as it closes
    DisplayHandle display_;
    int eventBase_ = 0;
    Atom names_[std::size(kArrowNames)] = {};
    std::optional<ArrowInPlace> following_;
    // Shown cursors that no change by name reached, and the root's did not cover: set by a
    // client for a pointer device on a window of its own. Left as they are.
    std::unordered_set<unsigned long> unreached_;
};

}  // namespace x11
