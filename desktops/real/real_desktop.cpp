#include "real_desktop.h"

#include <algorithm>
#include <utility>

namespace real {

RealDesktop::RealDesktop(std::vector<BYTE> initialArrow, std::string notInPlace)
    : initialArrow_(std::move(initialArrow)), notInPlace_(std::move(notInPlace)) {}

// Once the end has begun no dialog is shown: each gives what closing it would give.
int RealDesktop::messageBox(HWND owner, std::string_view text, std::string_view caption,
                            UINT style) {
    if (ending()) return IDOK;
    if (dialogsOpen_++ == 0) dialogsOpen(true);
    const int answer = showMessageBox(owner, text, caption, style);
    if (--dialogsOpen_ == 0) dialogsOpen(false);
    return answer;
}

layer::OpenDialogAnswer RealDesktop::openDialog(const layer::OpenDialogRequest& request) {
    if (ending()) return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
    if (dialogsOpen_++ == 0) dialogsOpen(true);
    layer::OpenDialogAnswer answer = showOpenDialog(request);
    if (--dialogsOpen_ == 0) dialogsOpen(false);
    return answer;
}

bool RealDesktop::takesDropsNow(HWND hwnd) const {
    if (user_ == nullptr || ending() || dialogsOpen_ > 0) return false;
    const layer::Window* window = user_->window(hwnd);
    return window != nullptr && window->acceptsFiles();
}

// The data of a drop taken may come a moment after it: if the wait has ended meanwhile, for
// something else the user did, the drop waits for the next one.
bool RealDesktop::dropTaken(HWND hwnd, std::vector<std::string> files) {
    if (files.empty() || ending()) return false;
    if (user_ == nullptr) {
        pending_.push_back(Drop{hwnd, std::move(files)});
        return true;
    }
    return post(Drop{hwnd, std::move(files)});
}

// No source waits on a handover to show a refusal, as a drag does: while a dialog of ours is open
// it waits for the program's next wait, as do those that came before it, so that the order holds.
HandoverAnswer RealDesktop::fileHandedOver(std::string name) {
    if (ending()) return HandoverAnswer::Ending;
    if (!IsHandableName(name)) return HandoverAnswer::Refused;
    std::vector<std::string> files;
    files.push_back(std::move(name));
    pending_.push_back(Drop{0, std::move(files)});
    // Posted now, before anything the user does after it, while the program waits.
    if (user_ != nullptr && dialogsOpen_ == 0) postPending();
    return HandoverAnswer::Taken;
}

bool RealDesktop::post(Drop drop) {
    HWND hwnd = drop.hwnd;
    if (hwnd == 0) {
        for (HWND candidate : user_->windows()) {
            const layer::Window* window = user_->window(candidate);
            if (window != nullptr && window->acceptsFiles()) {
                hwnd = candidate;
                break;
            }
        }
    }
    const bool posted = hwnd != 0 && user_->dropFiles(hwnd, std::move(drop.files));
    posted_ |= posted;
    return posted;
}

// Every drop and handover waiting, in order: the program is handed each in turn, one message
// after another, as a user's drops come.
bool RealDesktop::postPending() {
    bool any = false;
    while (!pending_.empty()) {
        Drop drop = std::move(pending_.front());
        pending_.pop_front();
        any |= post(std::move(drop));
    }
    return any;
}

const layer::Menu* RealDesktop::menuToShow(HWND hwnd) const {
    return user_ == nullptr || ending() ? nullptr : user_->systemMenuOf(hwnd);
}

void RealDesktop::menuItemPicked(HWND hwnd, UINT id) {
    posted_ |= user_ != nullptr && user_->chooseSystemMenuItem(hwnd, id);
}

void RealDesktop::iconDoubleClicked(HWND hwnd) {
    posted_ |= user_ != nullptr && user_->doubleClickIcon(hwnd);
}

void RealDesktop::arrowNotInPlace() { messageBox(0, notInPlace_, "WARNING", MB_ICONSTOP); }

// Until the original is surely back, a guardian told that ours may be in place stays so and puts
// it back when we end: a failure here needs no word to the user.
void RealDesktop::restoreNow() {
    if (!putOriginalArrow()) return;
    oursMayBeInPlace_ = false;
    tellGuardian(false);
}

void RealDesktop::arrowRedrawn(std::span<const BYTE> shape) {
    if (std::ranges::equal(shape, initialArrow_)) {
        restoreNow();
        return;
    }
    if (!arrowOursToChange()) return;
    tellGuardian(true);
    if (putArrow(shape)) {
        oursMayBeInPlace_ = true;
        return;
    }
    // The arrow is what it was, and so is what the guardian must know.
    if (!oursMayBeInPlace_) tellGuardian(false);
    arrowNotInPlace();
}

// Returns once the user has done something the program hears of; false once the program is
// asked to end, so that its window is destroyed and the arrow put back.
bool RealDesktop::waitForUser(layer::User& user) {
    user_ = &user;
    posted_ = false;
    while (!ending()) {
        // What came while the program was busy, or while a dialog of the desktop's own was open.
        if (dialogsOpen_ == 0) postPending();
        if (posted_ || !handleNextEvent()) break;
    }
    user_ = nullptr;
    waitEnded();
    return posted_;
}

}  // namespace real
