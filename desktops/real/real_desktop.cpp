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
        pendingDrop_ = Drop{hwnd, std::move(files)};
        return true;
    }
    const bool posted = user_->dropFiles(hwnd, std::move(files));
    posted_ |= posted;
    return posted;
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
    if (pendingDrop_ && !ending()) {
        Drop drop = std::move(*pendingDrop_);
        pendingDrop_.reset();
        posted_ = user.dropFiles(drop.hwnd, std::move(drop.files));
    }
    while (!posted_ && !ending() && handleNextEvent()) {
    }
    user_ = nullptr;
    waitEnded();
    return posted_;
}

}  // namespace real
