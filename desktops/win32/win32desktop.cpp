#include "win32desktop.h"

#include <algorithm>
#include <array>

#include "cursor_scale.h"
#include "cursor_size.h"
#include "instance_link.h"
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
                           std::unique_ptr<native::GuardianLink> guardian,
                           CursorSizeSource cursorSize)
    : RealDesktop(std::move(initialShape), "MOXEL could not put the new arrow in place."),
      record_(std::move(record)), guardian_(std::move(guardian)), cursorSize_(std::move(cursorSize)) {
    if (!cursorSize_)
        cursorSize_ = [](const void* window) { return UserCursorSizeAt(native::DpiOf(window)); };
}

Win32Desktop::~Win32Desktop() = default;

bool Win32Desktop::endAsked() const { return endAsked_; }

native::IconEvents Win32Desktop::eventsFor(HWND hwnd) {
    native::IconEvents events;
    events.click = [this, hwnd] { showMenu(hwnd); };
    events.doubleClick = [this, hwnd] { iconDoubleClicked(hwnd); };
    events.drop = [this, hwnd](std::vector<std::string> files) { dropTaken(hwnd, std::move(files)); };
    // Sent from another process, as close is: the loop is woken to hand it to the program.
    events.handover = [this](std::optional<std::string> name) {
        const real::HandoverAnswer answer =
            name ? fileHandedOver(std::move(*name)) : real::HandoverAnswer::Refused;
        native::WakeMainThread();
        return HandoverCode(answer);
    };
    // Both arrive as messages sent from another process, which GetMessage handles without
    // returning: the loop is woken to see that the end has begun.
    events.close = [this] {
        endAsked_ = true;
        native::WakeMainThread();
    };
    events.metricsChanged = [this] { cursorSizeMayHaveChanged(); };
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

void Win32Desktop::dialogsOpen(bool open) {
    for (auto& [hwnd, icon] : icons_)
        if (icon.window && icon.takesDrops) icon.window->acceptDrops(!open);
}

// The system menu as the layer holds it: grayed items cannot be picked, a check shows as one.
void Win32Desktop::showMenu(HWND hwnd) {
    const layer::Menu* menu = menuToShow(hwnd);
    auto it = icons_.find(hwnd);
    if (menu == nullptr || it == icons_.end() || !it->second.window) return;
    std::vector<native::MenuEntry> entries;
    for (const layer::MenuItem& item : menu->items)
        entries.push_back({item.id, item.text, item.separator(), item.checked(), item.grayed()});
    const unsigned picked = it->second.window->trackMenu(entries);
    if (picked != 0) menuItemPicked(hwnd, picked);
}

int Win32Desktop::showMessageBox(HWND owner, std::string_view text, std::string_view caption,
                                 UINT style) {
    const int answer = native::ShowMessageBox(ownerOf(owner), text, caption, style);
    return answer == 0 ? IDOK : answer;
}

layer::OpenDialogAnswer Win32Desktop::showOpenDialog(const layer::OpenDialogRequest& request) {
    native::OpenRequest open;
    open.owner = ownerOf(request.owner);
    open.title = request.title;
    open.initialName = request.initialName;
    open.filters = request.filters;
    open.filterIndex = request.filterIndex;
    open.flags = request.flags;
    const native::OpenResult result = native::ShowOpenDialog(open);
    switch (result.kind) {
    case native::OpenResult::Kind::Chosen:
        return {layer::OpenDialogAnswer::Kind::Chosen, result.path, 0};
    case native::OpenResult::Kind::Failed:
        return {layer::OpenDialogAnswer::Kind::Failed, {}, static_cast<DWORD>(result.error)};
    case native::OpenResult::Kind::Cancelled: break;
    }
    return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
}

bool Win32Desktop::putOriginalArrow() {
    const bool back = record_ ? record_->restore() : native::RestoreSystemCursors();
    if (back) ours_.clear();
    return back;
}

bool Win32Desktop::putArrow(std::span<const BYTE> shape) {
    const int size = cursorSizeNow();
    if (!putScaled(shape, size)) return false;
    shownSize_ = size;
    ours_.assign(shape.begin(), shape.end());
    return true;
}

// The icon's window is on the screen whose DPI counts; before it shows, the system's.
int Win32Desktop::cursorSizeNow() const {
    const void* window = nullptr;
    for (const auto& [hwnd, icon] : icons_)
        if (icon.window) window = icon.window->handle();
    return cursorSize_(window);
}

bool Win32Desktop::putScaled(std::span<const BYTE> shape, int size) {
    const std::vector<BYTE> scaled = cursor::ScaleArrowShape(shape, size);
    if (record_) return record_->arrow(scaled);
    native::Cursor cursor = CursorOfShape(scaled);
    return native::PutSystemArrow(cursor);
}

// The arrow made anew replaces ours: the guardian has been told already that ours is in place.
void Win32Desktop::cursorSizeMayHaveChanged() {
    if (ours_.empty()) return;
    const int size = cursorSizeNow();
    if (cursor::ArrowSide(size) != cursor::ArrowSide(shownSize_) && putScaled(ours_, size))
        shownSize_ = size;
}

void Win32Desktop::tellGuardian(bool oursMayBeInPlace) {
    if (guardian_) {
        if (oursMayBeInPlace)
            guardian_->arrowChanged();
        else
            guardian_->arrowOriginal();
    }
}

bool Win32Desktop::handleNextEvent() {
    const bool anyWindow = std::any_of(icons_.begin(), icons_.end(), [](const auto& entry) {
        return entry.second.window != nullptr;
    });
    if (!anyWindow) return false;
    native::WaitAndDispatch();
    return true;
}

}  // namespace win32
