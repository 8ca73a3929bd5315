/*
 * Plays both the screen and the person in front of it. What the program shows becomes a line of
 * text in an Event, kept in events_ and then passed to the listener. Where the program needs the
 * user, in waitForUser and openDialog, a callback decides if one is set, and otherwise the front
 * of a queue does. The queues must therefore be filled before the program gets to the point of
 * asking.
 */
#include "simdesktop.h"

#include <cstdio>

#include "simarrow.h"

namespace sim {

layer::Machine SimMachine() {
    layer::Machine machine;
    machine.version = layer::VersionWord(3, 10);
    machine.arrowShape = DrawArrow(32, 32, 1, 1);
    return machine;
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Keeps a text of several lines on one console line. Other characters, a double quote
        // among them, are copied as they are.
        if (c == '\n') out += "\\n";
        else out += c;
    }
    return out + "\"";
}

std::string StyleName(UINT style) {
    // The mask keeps only the icon bits, so buttons and modality do not matter: 0x1010 becomes
    // 0x0010, MB_ICONSTOP. Any style without one of these icons reads as MB_OK, whatever its
    // buttons.
    switch (style & 0x00F0) {
    case MB_ICONSTOP: return "MB_ICONSTOP";
    case MB_ICONEXCLAMATION: return "MB_ICONEXCLAMATION";
    case MB_ICONINFORMATION: return "MB_ICONINFORMATION";
    case MB_ICONQUESTION: return "MB_ICONQUESTION";
    default: return "MB_OK";
    }
}

std::string MenuLine(const layer::MenuItem& item) {
    if (item.separator()) return "separator";
    std::string line = "item " + std::to_string(item.id) + " " + Quoted(item.text);
    if (item.checked()) line += " checked";
    if (item.grayed()) line += " grayed";
    return line;
}

void SimDesktop::addUserAction(UserAction action) { actions_.push_back(std::move(action)); }

void SimDesktop::addDialogAnswer(layer::OpenDialogAnswer answer) {
    answers_.push_back(std::move(answer));
}

std::vector<std::string> SimDesktop::lines(EventKind kind) const {
    std::vector<std::string> out;
    for (const Event& e : events_)
        if (e.kind == kind) out.push_back(e.line);
    return out;
}

void SimDesktop::record(Event event) {
    events_.push_back(std::move(event));
    // The listener gets a reference into events_, which holds only until the next event is
    // recorded or the events are cleared.
    if (listener_) listener_(events_.back());
}

void SimDesktop::record(EventKind kind, std::string line, std::vector<BYTE> shape) {
    record(Event{kind, std::move(line), std::move(shape)});
}

void SimDesktop::windowShown(HWND, std::string_view title, layer::ShowState state,
                             const layer::IconResource* icon) {
    // Indexed by the state's number, so the order must follow that of layer::ShowState.
    static const char* const kStates[] = {"hidden", "normal", "icon", "maximized"};
    record(Event{EventKind::WindowShown,
                 std::string("window ") + kStates[static_cast<int>(state)] + " " + Quoted(title),
                 {}, icon});
}

void SimDesktop::windowDestroyed(HWND) { record(EventKind::WindowDestroyed, "window destroyed"); }

void SimDesktop::menuItemAppended(HWND, const layer::MenuItem& item) {
    record(EventKind::MenuAppended, "menu append " + MenuLine(item));
}

void SimDesktop::menuItemChanged(HWND, const layer::MenuItem& item) {
    record(EventKind::MenuChanged, "menu change " + MenuLine(item));
}

bool SimDesktop::setTopmost(HWND, bool topmost) {
    record(EventKind::Topmost, topmost ? "topmost on" : "topmost off");
    return true;
}

void SimDesktop::acceptDrops(HWND) { record(EventKind::AcceptsDrops, "accepts drops"); }

void SimDesktop::beginMove(HWND) { record(EventKind::Move, "move"); }

int SimDesktop::messageBox(HWND, std::string_view text, std::string_view caption, UINT style) {
    record(EventKind::MessageBox,
           "messagebox " + Quoted(caption) + " " + StyleName(style) + " " + Quoted(text));
    // The box does not wait or use up a user action: the program goes on at once as if OK had been
    // pressed.
    return IDOK;
}

layer::OpenDialogAnswer SimDesktop::openDialog(const layer::OpenDialogRequest& request) {
    record(EventKind::OpenDialog, "dialog " + Quoted(request.title) + " " +
                                      Quoted(request.initialName) +
                                      " filter=" + std::to_string(request.filterIndex));
    // The dialog's line is already recorded here, so a listener has seen the question before the
    // answerer is asked. With an answerer set, the queue is left untouched.
    if (answerer_) return answerer_(request);
    if (answers_.empty()) return {};
    layer::OpenDialogAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void SimDesktop::cursorHidden() { record(EventKind::CursorHidden, "cursor hidden"); }

void SimDesktop::arrowRedrawn(std::span<const BYTE> shape) {
    record(EventKind::ArrowRedrawn, "arrow redrawn", {shape.begin(), shape.end()});
}

bool SimDesktop::waitForUser(layer::User& user) {
    if (user_) return user_(user);
    if (actions_.empty()) return false;
    // Taken off the queue before it runs, so that an action that makes the program wait again gets
    // the next one and not itself.
    UserAction action = std::move(actions_.front());
    actions_.pop_front();
    action(user);
    return true;
}

}  // namespace sim
