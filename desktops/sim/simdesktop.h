// The simulated desktop: a screen that records what it is asked to show, and a user who acts
// as told. Tests and the console drive the program through it.
#pragma once

#include <deque>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "desktop.h"
#include "system.h"

namespace sim {

// GetVersion's word for Windows `major`.`minor` (3.10 is 3 and 10) on DOS 5.0.
DWORD VersionWord(int major, int minor);

struct Config {
    DWORD version = VersionWord(3, 10);
    WORD heapBytes = 4096;
    int arrowWidth = 32;
    int arrowHeight = 32;
    BYTE arrowPlanes = 1;
    BYTE arrowBitsPixel = 1;
    std::set<layer::Service> failing;
};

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
};

using UserAction = std::function<void(layer::System&)>;

class SimDesktop : public layer::Desktop {
public:
    explicit SimDesktop(Config config = {});

    // The user's next actions, in order; when none is left the user has gone.
    void addUserAction(UserAction action);
    // The answers the user gives the Open dialog, in order; with none left it is cancelled.
    void addDialogAnswer(layer::OpenDialogAnswer answer);
    // Instead of the queues: who acts when the program waits (false: the user has gone), and
    // who answers the Open dialog.
    void setUser(std::function<bool(layer::System&)> user) { user_ = std::move(user); }
    void setDialogAnswerer(
        std::function<layer::OpenDialogAnswer(const layer::OpenDialogRequest&)> answerer) {
        answerer_ = std::move(answerer);
    }
    // Called with each event as it happens, after it is recorded.
    void onEvent(std::function<void(const Event&)> listener) { listener_ = std::move(listener); }

    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> lines(EventKind kind) const;
    void clearEvents() { events_.clear(); }
    const Config& config() const { return config_; }

    DWORD version() const override { return config_.version; }
    WORD localHeapBytes() const override { return config_.heapBytes; }
    std::vector<BYTE> initialArrowShape() override;
    bool fails(layer::Service service) const override { return config_.failing.contains(service); }

    void windowShown(HWND, std::string_view title, layer::ShowState) override;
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
    bool waitForUser() override;

private:
    void record(EventKind kind, std::string line, std::vector<BYTE> shape = {});

    Config config_;
    std::deque<UserAction> actions_;
    std::deque<layer::OpenDialogAnswer> answers_;
    std::vector<Event> events_;
    std::function<void(const Event&)> listener_;
    std::function<bool(layer::System&)> user_;
    std::function<layer::OpenDialogAnswer(const layer::OpenDialogRequest&)> answerer_;
};

// Text as the console writes it: in double quotes, a line feed as \n.
std::string Quoted(std::string_view text);
// MB_OK, MB_ICONSTOP, MB_ICONEXCLAMATION or MB_ICONINFORMATION.
std::string StyleName(UINT style);
// The console's line for a menu item: `item ID "TEXT"`, then ` checked` and ` grayed`.
std::string MenuLine(const layer::MenuItem& item);

}  // namespace sim
