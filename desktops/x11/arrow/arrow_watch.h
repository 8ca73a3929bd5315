// Arrows that come into view after a change. A client started later loads the arrow afresh from
// the theme, and no earlier change by name touched that cursor; a window manager started (or
// restarted) later sets the root's cursor afresh; GDK, when the session's theme changes, changes
// what its cursors stand for, and ours with them where ours had replaced its own. The server tells
// when a cursor comes into view (XFixes DisplayCursorNotify, with the cursor's name): one known by
// an arrow's name that does not show our arrow is then changed by name like the others; when that
// does not reach it, the roots' cursors are set to ours again; when that does not either, our
// sources are no longer ours, and the watch asks for them anew (renewal). One with no name that
// shows a theme's arrow is asked to be reached by its id (unnamed_arrows.h). A theme changed in
// the session's XSETTINGS or resources adds that theme's arrows to those looked for, and what is
// in view is looked at again; a size changed there is told (takeResize), for the arrow to follow.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include "arrow_replace.h"
#include "server_process.h"
#include "session_theme.h"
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

    // Handles all that has arrived, and all that arrives while it asks the server. False once the
    // connection is lost: nothing more will come.
    bool handle();

    // The arrow in view now, handled as if it had just come into view: for a watch started after
    // a change, which no cursor shown before it will be told to, and after a change the watch
    // asked for. What arrived meanwhile is handled too: read with the replies, it would wait
    // unseen, its descriptor telling nothing more.
    void arrowNowInView();

    // What the watch asks of the arrow's replacer, once handle() or arrowNowInView() return;
    // each is asked once.
    bool takeRenewal();                        // our sources are to be made anew (renew())
    // The session's cursor size, as it was when the watch started or has changed to since:
    // once for each, the first at the start.
    std::optional<int> takeResize();
    std::optional<unsigned long> takeReach();  // the arrow with no name of that serial (reach())
    // The replacer could not reach the arrow of that serial: it is left as it is.
    void unreachable(unsigned long serial);

private:
    explicit ArrowWatch(DisplayHandle display);
    void handleQueued();
    void lookAtArrowInView();
    void arrowInView(unsigned long serial, std::size_t name);
    void unnamedInView(unsigned long serial);
    void followSettings();
    bool isThemeArrow(const XFixesCursorImage& shown);
    bool remembered(std::unordered_set<unsigned long>& set, unsigned long serial);

    bool lost_ = false;  // outlives the connection, which may still report its loss as it closes
    DisplayHandle display_;
    int eventBase_ = 0;
    Atom names_[std::size(kArrowNames)] = {};
    Atom settingsSelection_ = None, settingsProperty_ = None, resources_ = None;
    Window settingsOwner_ = None;
    std::optional<ArrowInPlace> following_;
    // Shown cursors that no change reached: set by a client for a pointer device on a window of
    // its own, or with no name and no id to be had. Left as they are.
    std::unordered_set<unsigned long> unreached_;
    // Shown cursors for which a renewal was asked: a second time, they are unreached.
    std::unordered_set<unsigned long> renewed_;
    bool renewal_ = false;
    std::optional<int> size_, resize_;  // the session's cursor size; the one not yet told
    std::optional<unsigned long> reach_;
    // The themes the session has had while the watch ran, whose arrows it looks for.
    std::vector<CursorTheme> themes_;
    struct Loaded;
    std::vector<Loaded> loaded_;
};

}  // namespace x11
