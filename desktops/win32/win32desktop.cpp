#include "win32desktop.h"

#include <algorithm>
#include <array>

#include "native/cursor.h"
#include "native/dialogs.h"
#include "native/process.h"
#include "system_arrow.h"

namespace win32 {

namespace {

// The icon's pixels, or the desktop's teal where there is no icon of the right size.
std::vector<std::uint32_t> IconPixels(const layer::IconResource* icon) {
    constexpr std::size_t kCount = std::size_t{native::kIconSide} * native::kIconSide;
    std::vector<std::uint32_t> pixels(kCount, icon_look::kDesktopColour);
    if (icon == nullptr || icon->width != native::kIconSide || icon->height != native::kIconSide ||
        icon->pixels.size() != kCount)
        return pixels;
    std::transform(icon->pixels.begin(), icon->pixels.end(), pixels.begin(),
                   [](BYTE index) { return layer::kStandardColours[index & 0x0F]; });
    return pixels;
}

}  // namespace

Win32Desktop::Win32Desktop(std::vector<BYTE> initialShape, std::optional<ArrowRecord> record,
                           std::unique_ptr<native::GuardianLink> guardian)
    : initialShape_(std::move(initialShape)), record_(std::move(record)),
      guardian_(std::move(guardian)) {}

Win32Desktop::~Win32Desktop() = default;

bool Win32Desktop::ending() const { return endAsked_ || native::ConsoleEndAsked(); }

native::IconEvents Win32Desktop::eventsFor(HWND hwnd) {
    native::IconEvents events;
    events.click = [this, hwnd] { showMenu(hwnd); };
    events.doubleClick = [this, hwnd] {
        posted_ |= user_ != nullptr && user_->doubleClickIcon(hwnd);
    };
    events.drop = [this, hwnd](std::vector<std::string> files) { dropped(hwnd, std::move(files)); };
    // Both arrive as messages sent from another process, which GetMessage handles without
    // returning: the loop is woken to see that the end has begun.
    events.close = [this] {
        endAsked_ = true;
        native::WakeMainThread();
    };
    events.sessionEnd = [this] {
        endAsked_ = true;
        restoreNow();
        native::WakeMainThread();
    };
    return events;
}

void Win32Desktop::windowShown(HWND hwnd, std::string_view title, layer::ShowState state,
                               const layer::IconResource* image) {
    Icon& icon = icons_[hwnd];
    if (state == layer::ShowState::Hidden) {
        icon.window.reset();
        return;
    }
    // The program's window never opens: whatever its state, the desktop shows it as its icon.
    if (icon.window) {
        icon.window->setTitle(title);
        return;
    }
    icon.window =
        native::IconWindow::Create(title, IconPixels(image), icon.topmost, eventsFor(hwnd));
    if (icon.window && icon.takesDrops) icon.window->acceptDrops(true);
}

void Win32Desktop::windowDestroyed(HWND hwnd) { icons_.erase(hwnd); }

// The window may not be on the screen yet: its state is kept and applied when it appears.
bool Win32Desktop::setTopmost(HWND hwnd, bool topmost) {
    Icon& icon = icons_[hwnd];
    icon.topmost = topmost;
    return !icon.window || icon.window->setTopmost(topmost);
}

void Win32Desktop::acceptDrops(HWND hwnd) {
    Icon& icon = icons_[hwnd];
    icon.takesDrops = true;
    if (icon.window) icon.window->acceptDrops(true);
}

void Win32Desktop::beginMove(HWND hwnd) {
    auto it = icons_.find(hwnd);
    if (it != icons_.end() && it->second.window) it->second.window->beginMove();
}

void* Win32Desktop::ownerOf(HWND hwnd) const {
    auto it = icons_.find(hwnd);
    return it != icons_.end() && it->second.window ? it->second.window->handle() : nullptr;
}

void Win32Desktop::dropsWhileDialog(bool open) {
    for (auto& [hwnd, icon] : icons_)
        if (icon.window && icon.takesDrops) icon.window->acceptDrops(!open);
}

// The system menu as the layer holds it: grayed items cannot be picked, a check shows as one.
void Win32Desktop::showMenu(HWND hwnd) {
    if (ending() || user_ == nullptr) return;
    const layer::Menu* menu = user_->systemMenuOf(hwnd);
    auto it = icons_.find(hwnd);
    if (menu == nullptr || it == icons_.end() || !it->second.window) return;
    std::vector<native::MenuEntry> entries;
    for (const layer::MenuItem& item : menu->items)
        entries.push_back({item.id, item.text, item.separator(), item.checked(), item.grayed()});
    const unsigned picked = it->second.window->trackMenu(entries);
    if (picked != 0 && user_ != nullptr) posted_ |= user_->chooseSystemMenuItem(hwnd, picked);
}

// Of several files, the program takes the last, as it always has.
void Win32Desktop::dropped(HWND hwnd, std::vector<std::string> files) {
    auto it = icons_.find(hwnd);
    if (user_ == nullptr || ending() || it == icons_.end() || !it->second.takesDrops) return;
    posted_ |= user_->dropFiles(hwnd, std::move(files));
}

// Once the end has begun no dialog is shown: each gives what closing it would give.
int Win32Desktop::messageBox(HWND owner, std::string_view text, std::string_view caption,
                             UINT style) {
    if (ending()) return IDOK;
    dropsWhileDialog(true);
    const int answer = native::ShowMessageBox(ownerOf(owner), text, caption, style);
    dropsWhileDialog(false);
    return answer == 0 ? IDOK : answer;
}

layer::OpenDialogAnswer Win32Desktop::openDialog(const layer::OpenDialogRequest& request) {
    if (ending()) return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
    native::OpenRequest open;
    open.owner = ownerOf(request.owner);
    open.title = request.title;
    open.initialName = request.initialName;
    open.filters = request.filters;
    open.filterIndex = request.filterIndex;
    open.flags = request.flags;
    dropsWhileDialog(true);
    const native::OpenResult result = native::ShowOpenDialog(open);
    dropsWhileDialog(false);
    switch (result.kind) {
    case native::OpenResult::Kind::Chosen:
        return {layer::OpenDialogAnswer::Kind::Chosen, result.path, 0};
    case native::OpenResult::Kind::Failed:
        return {layer::OpenDialogAnswer::Kind::Failed, {}, static_cast<DWORD>(result.error)};
    case native::OpenResult::Kind::Cancelled: break;
    }
    return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
}

bool Win32Desktop::putOriginalBack() {
    return record_ ? record_->restore() : native::RestoreSystemCursors();
}

void Win32Desktop::restoreNow() {
    if (putOriginalBack()) {
        oursInPlace_ = false;
        if (guardian_) guardian_->arrowOriginal();
        native::ArrowBackInPlace(true);
    }
}

// The arrow written back as it was found puts the user's own cursors back, not a copy: every
// size and colour of the scheme.
void Win32Desktop::arrowRedrawn(std::span<const BYTE> shape) {
    const bool original =
        std::equal(shape.begin(), shape.end(), initialShape_.begin(), initialShape_.end());
    if (original) {
        // Until the user's cursors are surely back, a guardian told 'changed' stays so and puts
        // them back when we end: a failure here needs no word to the user.
        restoreNow();
        return;
    }
    // Told before the change, so that the guardian restores however soon after it we are killed.
    if (guardian_) guardian_->arrowChanged();
    native::ArrowBackInPlace(false);
    bool made = false;
    if (record_) {
        made = record_->arrow(shape);
    } else {
        native::Cursor cursor = CursorOfShape(shape);
        made = native::PutSystemArrow(cursor);
    }
    if (made) {
        oursInPlace_ = true;
        return;
    }
    // The arrow is what it was, and so is what the guardian must know.
    if (!oursInPlace_) {
        if (guardian_) guardian_->arrowOriginal();
        native::ArrowBackInPlace(true);
    }
    messageBox(0, "MOXEL could not put the new arrow in place.", "WARNING", MB_ICONSTOP);
}

// Returns once the user has done something the program hears of; false once the program is
// asked to end, so that its window is destroyed and the arrow put back.
bool Win32Desktop::waitForUser(layer::User& user) {
    user_ = &user;
    posted_ = false;
    while (!posted_ && !ending()) {
        const bool anyWindow = std::any_of(icons_.begin(), icons_.end(), [](const auto& entry) {
            return entry.second.window != nullptr;
        });
        if (!anyWindow) break;
        native::WaitAndDispatch();
    }
    user_ = nullptr;
    return posted_;
}

}  // namespace win32
