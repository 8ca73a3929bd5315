// The simulated desktop: a screen that records what it is asked to show, and a user who acts
// as told. Tests and the console drive the program through it.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop.h"
#include "machine.h"

namespace sim {

// The simulated machine as it starts unless told otherwise: Windows 3.10 on DOS 5.0, a local heap
// of 64 KiB as the real desktops' machines have, and our 32 x 32 monochrome arrow.
layer::Machine SimMachine();

enum class EventKind {
    WindowShown,
    WindowDestroyed,
    MenuAppended,
    MenuChanged,
    Topmost,
    AcceptsDrops,
    Move,
    MessageBox,
    OpenDialog,
    CursorHidden,
    ArrowRedrawn,
};

struct Event {
    EventKind kind;
    std::string line;         // as the console prints it
    std::vector<BYTE> shape;  // with ArrowRedrawn: the shape data it was drawn from
    const layer::IconResource* icon = nullptr;  // with WindowShown: the class's icon
};

using UserAction = std::function<void(layer::User&)>;

class SimDesktop : public layer::Desktop {
public:
    SimDesktop() = default;

    // The user's next actions, in order; when none is left the user has gone.
    void addUserAction(UserAction action);
    // The answers the user gives the Open dialog, in order; with none left it is cancelled.
    void addDialogAnswer(layer::OpenDialogAnswer answer);
    // Instead of the queues: who acts when the program waits (false: the user has gone), and
    // who answers the Open dialog.
    void setUser(std::function<bool(layer::User&)> user) { user_ = std::move(user); }
    void setDialogAnswerer(
        std::function<layer::OpenDialogAnswer(const layer::OpenDialogRequest&)> answerer) {
        answerer_ = std::move(answerer);
    }
    // Called with each event as it happens, after it is recorded.
    void onEvent(std::function<void(const Event&)> listener) { listener_ = std::move(listener); }

    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> lines(EventKind kind) const;
    void clearEvents() { events_.clear(); }

    void windowShown(HWND, std::string_view title, layer::ShowState,
                     const layer::IconResource* icon) override;
    void windowDestroyed(HWND) override;
    void menuItemAppended(HWND, const layer::MenuItem&) override;
    void menuItemChanged(HWND, const layer::MenuItem&) override;
    bool setTopmost(HWND, bool topmost) override;
    void acceptDrops(HWND) override;
    void beginMove(HWND) override;
    int messageBox(HWND owner, std::string_view text, std::string_view caption,
                   UINT style) override;
    layer::OpenDialogAnswer openDialog(const layer::OpenDialogRequest&) override;
    void cursorHidden() override;
    void arrowRedrawn(std::span<const BYTE> shape) override;
    bool waitForUser(layer::User& user) override;

private:
    void record(Event event);
    void record(EventKind kind, std::string line, std::vector<BYTE> shape = {});

    std::deque<UserAction> actions_;
    std::deque<layer::OpenDialogAnswer> answers_;
    std::vector<Event> events_;
    std::function<void(const Event&)> listener_;
    std::function<bool(layer::User&)> user_;
    std::function<layer::OpenDialogAnswer(const layer::OpenDialogRequest&)> answerer_;
};

// Text as the console writes it: in double quotes, a line feed as \n.
std::string Quoted(std::string_view text);
// MB_OK, MB_ICONSTOP, MB_ICONEXCLAMATION or MB_ICONINFORMATION.
std::string StyleName(UINT style);
// The console's line for a menu item: `item ID "TEXT"`, then ` checked` and ` grayed`.
std::string MenuLine(const layer::MenuItem& item);

}  // namespace sim
