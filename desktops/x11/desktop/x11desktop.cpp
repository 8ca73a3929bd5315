#include "x11desktop.h"

#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <X11/Xutil.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "arrow_shape.h"
#include "closing.h"
#include "cursor_scale.h"
#include "dialogs.h"
#include "end_signals.h"
#include "resources.h"
#include "toolkit_preferences.h"

namespace x11 {

namespace {

constexpr double kSettleRetrySeconds = 0.01;

// Asked to end, the program must get back to its message loop: what is open closes, and from
// then on nothing opens (see ending()), so that each loop has only its window to wait for.
void OnEndSignal(FL_SOCKET, void*) {
    AcknowledgeEndSignals();
    CloseMenuAndDialogs();
}

// FLTK gives its menus' windows no class of their own, unlike its others; run from within the
// menu's loop, once its window is on the screen.
void ClassMenus(void*) {
    const char* ours = Fl_Window::default_xclass();
    if (ours == nullptr || *ours == '\0') return;
    // As FLTK names its other windows: the class is the instance, capitalised.
    std::string instance = ours, kind = instance;
    kind.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(kind.front())));
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w)) {
        if (!w->menu_window() || !w->shown()) continue;
        XClassHint hint{};
        hint.res_name = instance.data();
        hint.res_class = kind.data();
        XSetClassHint(fl_display, fl_xid(w), &hint);
    }
}

}  // namespace

// The arrow goes on FLTK's server, and only there: its connections, the watch's among them (opened
// anew when cut), are made anew by name, and so is the guardian's.
X11Desktop::X11Desktop(std::string displayName, std::unique_ptr<Guardian> guardian,
                       Instance* instance, std::unique_ptr<wayland::SessionArrow> session)
    : RealDesktop(ThemeArrowShape(fl_display),
                  "MOXEL could not put the new arrow in place on this X display."),
      guardian_(std::move(guardian)), instance_(instance), displayName_(std::move(displayName)),
      server_(ServerOf(ConnectionNumber(fl_display))), replacer_(displayName_, server_),
      session_(std::move(session)) {
    KeepToolkitPreferencesInMemory();  // before any widget of ours asks FLTK for its options
    if (server_ && guardian_) guardian_->serverIs(*server_);
    signalFd_ = WatchEndSignals();
    if (signalFd_ >= 0) Fl::add_fd(signalFd_, FL_READ, OnEndSignal);
    if (instance_ == nullptr) return;
    instanceMoved(instance_->window());
    // Told while FLTK handles the server's events, as the end signals are while it handles its
    // descriptors: its loop returns after them.
    instance_->follow([this] { yield(); }, [this](Window window) { instanceMoved(window); });
    instance_->takeHandovers([this](std::string name) { return fileHandedOver(std::move(name)); });
}

X11Desktop::~X11Desktop() {
    if (instance_ != nullptr) {
        instance_->follow({}, {});
        instance_->takeHandovers({});
    }
    Fl::remove_timeout(PrepareArrow, this);
    Fl::remove_timeout(SettleLater, this);
    Fl::remove_timeout(RenewLater, this);
    Fl::remove_timeout(TellNoSessionSetting, this);
    if (signalFd_ >= 0) Fl::remove_fd(signalFd_);
    if (watch_) Fl::remove_fd(watch_->fd());
    if (arrowFd_ >= 0) Fl::remove_fd(arrowFd_);
}

void X11Desktop::PrepareArrow(void* data) {
    auto* desktop = static_cast<X11Desktop*>(data);
    desktop->replacer_.prepare();
    desktop->watchArrowConnection();
    desktop->startWatch();
}

// Before a change is sent, unless it runs already: nothing of ours comes into view unwatched.
void X11Desktop::startWatch() {
    if (watch_) return;
    watch_ = ArrowWatch::Start(displayName_, server_);
    if (!watch_) return;
    Fl::add_fd(watch_->fd(), FL_READ, OnArrowInView, this);
    watch_->follow(replacer_.inPlace());
    // What came into view while no watch ran is not told again.
    watch_->arrowNowInView();
    serveWatch();
}

// What the watch asks of the replacer. A change still pending first settles: what the watch saw
// may be of the arrow before it.
void X11Desktop::serveWatch() {
    if (!watch_) return;
    if (const std::optional<unsigned long> serial = watch_->takeReach()) {
        switch (replacer_.reach(*serial)) {
        case ReachOutcome::Unreachable: watch_->unreachable(*serial); break;
        case ReachOutcome::NotNow: lookAgain_ = true; break;
        case ReachOutcome::Reached:
        case ReachOutcome::Busy: break;  // a pointer grabbed by another: told again when in view
        }
        watchArrowConnection();
    }
    // A new cursor size is a renewal too: the program's shape, at that size.
    const std::optional<int> size = watch_->takeResize();
    const bool resized = size && replacer_.setCursorSize(*size);
    if (watch_->takeRenewal() || resized) renewArrow();
}

void X11Desktop::RenewLater(void* data) { static_cast<X11Desktop*>(data)->renewArrow(); }

void X11Desktop::renewArrow() {
    if (yielded_ || !replacer_.inPlace()) return;
    if (replacer_.pending()) {
        renewAsked_ = true;
        return;
    }
    if (const auto wait = renewalPace_.wait(); wait != RenewalPace::Clock::duration::zero()) {
        if (!Fl::has_timeout(RenewLater, this))
            Fl::add_timeout(std::chrono::duration<double>(wait).count(), RenewLater, this);
        return;
    }
    if (replacer_.renew() == ArrowChange::NotMade) return;
    watchArrowConnection();
    if (watch_) watch_->follow(replacer_.inPlace());
    lookAgain_ = true;
    if (!Fl::has_timeout(SettleLater, this)) Fl::add_timeout(kSettleRetrySeconds, SettleLater, this);
}

// The replacer's connection may have been replaced by a new one since it was last watched.
void X11Desktop::watchArrowConnection() {
    const int fd = replacer_.fd();
    if (fd == arrowFd_) return;
    if (arrowFd_ >= 0) Fl::remove_fd(arrowFd_);
    arrowFd_ = fd;
    if (arrowFd_ >= 0) Fl::add_fd(arrowFd_, FL_READ, OnArrowConnection, this);
}

void X11Desktop::OnArrowConnection(int, void* data) {
    auto* desktop = static_cast<X11Desktop*>(data);
    desktop->arrowSettled();
    desktop->watchArrowConnection();
}

// Xlib may have read the server's word while it wrote, leaving nothing for the descriptor to
// tell: looked for again a little later until it has come.
void X11Desktop::SettleLater(void* data) { static_cast<X11Desktop*>(data)->arrowSettled(); }

void X11Desktop::arrowSettled() {
    const std::optional<ArrowChange> change = replacer_.settled();
    if (!change) {
        if (replacer_.pending() && !Fl::has_timeout(SettleLater, this))
            Fl::add_timeout(kSettleRetrySeconds, SettleLater, this);
        return;
    }
    Fl::remove_timeout(SettleLater, this);
    if (*change == ArrowChange::Made) {
        if (std::exchange(renewAsked_, false)) renewArrow();
        if (watch_ && std::exchange(lookAgain_, false)) {
            watch_->arrowNowInView();
            serveWatch();
        }
        return;
    }
    // Some cursors may be ours, the guardian restores; none is surely ours to follow.
    if (watch_) watch_->follow(replacer_.inPlace());
    arrowNotInPlace();
}

// A watch whose connection is lost (killed, say) is opened anew, as the arrow's connection is,
// while an arrow of ours is in place to follow; otherwise the next change opens it.
void X11Desktop::OnArrowInView(int fd, void* data) {
    auto* desktop = static_cast<X11Desktop*>(data);
    if (desktop->watch_->handle()) {
        desktop->serveWatch();
        return;
    }
    Fl::remove_fd(fd);
    desktop->watch_.reset();
    if (desktop->replacer_.inPlace()) desktop->startWatch();
}

// Our generations name the window, and our restores and the guardian's take its arrow for ours.
void X11Desktop::instanceMoved(Window window) {
    replacer_.setInstance(window);
    if (guardian_) guardian_->instanceIs(window);
}

// Another MOXEL owns the instance selection: it changes the arrow from now on, and this one ends
// as it would when asked to, what is open closed; at its end it puts back only an arrow of its own
// still in place (restoreOriginal leaves the other's alone).
void X11Desktop::yield() {
    yielded_ = true;
    CloseMenuAndDialogs();
}

bool X11Desktop::endAsked() const { return EndSignalArrived() || yielded_; }

X11Desktop::Icon& X11Desktop::iconFor(HWND hwnd, const layer::IconResource* image,
                                      std::string_view title) {
    Icon& icon = icons_[hwnd];
    if (!icon.window) {
        IconActions actions;
        actions.click = [this, hwnd] { showMenu(hwnd); };
        actions.doubleClick = [this, hwnd] { iconDoubleClicked(hwnd); };
        actions.takesDrops = [this, hwnd] { return takesDropsNow(hwnd); };
        actions.drop = [this, hwnd](std::vector<std::string> files) {
            return dropTaken(hwnd, std::move(files));
        };
        icon.window = std::make_unique<IconWindow>(image, std::string(title), std::move(actions));
    }
    return icon;
}

void X11Desktop::windowShown(HWND hwnd, std::string_view title, layer::ShowState state,
                             const layer::IconResource* image) {
    if (state == layer::ShowState::Hidden) {
        if (auto it = icons_.find(hwnd); it != icons_.end() && it->second.window)
            it->second.window->hide();
        return;
    }
    // The program's window never opens: whatever its state, the desktop shows it as its icon.
    Icon& icon = iconFor(hwnd, image, title);
    icon.window->setTitle(std::string(title));
    if (!icon.window->shown()) icon.window->present(icon.topmost);
    Fl::flush();
    // Once the icon is on its way to the screen: the arrow's connections then cost its start
    // nothing, and the first change still asks the server nothing.
    if (!arrowPrepareAsked_) {
        arrowPrepareAsked_ = true;
        Fl::add_timeout(0.0, PrepareArrow, this);
    }
}

void X11Desktop::windowDestroyed(HWND hwnd) {
    auto it = icons_.find(hwnd);
    if (it == icons_.end()) return;
    if (it->second.window) it->second.window->hide();
    icons_.erase(it);
    Fl::flush();
}

// The window may not be on the screen yet: its state is kept and applied when it appears.
bool X11Desktop::setTopmost(HWND hwnd, bool topmost) {
    Icon& icon = icons_[hwnd];
    icon.topmost = topmost;
    if (icon.window) icon.window->setAbove(topmost);
    return true;
}

void X11Desktop::beginMove(HWND hwnd) {
    auto it = icons_.find(hwnd);
    if (it != icons_.end() && it->second.window && it->second.window->shown())
        it->second.window->beginMove();
}

// The system menu as the layer holds it: grayed items cannot be picked, a check shows as one.
void X11Desktop::showMenu(HWND hwnd) {
    const layer::Menu* menu = menuToShow(hwnd);
    auto it = icons_.find(hwnd);
    if (menu == nullptr || it == icons_.end() || !it->second.window) return;
    IconWindow& window = *it->second.window;

    std::vector<std::string> labels;
    labels.reserve(menu->items.size());
    std::vector<Fl_Menu_Item> items;
    for (const layer::MenuItem& item : menu->items) {
        if (item.separator()) {
            if (!items.empty()) items.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(item.text);
        Fl_Menu_Item entry{};
        entry.user_data_ = reinterpret_cast<void*>(static_cast<std::uintptr_t>(item.id));
        if (item.checked()) entry.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
        if (item.grayed()) entry.flags |= FL_MENU_INACTIVE;
        items.push_back(entry);
    }
    for (std::size_t i = 0; i < items.size(); ++i) items[i].text = labels[i].c_str();
    items.push_back(Fl_Menu_Item{});

    // Positions are taken relative to the window of the last event; the menu opens under the
    // icon, or above it near the bottom of the screen.
    int originX = Fl::event_x_root() - Fl::event_x();
    int originY = Fl::event_y_root() - Fl::event_y();
    Fl::add_timeout(0.0, ClassMenus);
    const Fl_Menu_Item* picked =
        items.front().pulldown(window.x() - originX, window.y() - originY, window.w(), window.h());
    Fl::remove_timeout(ClassMenus);
    window.ownWindowClosed();
    if (picked == nullptr && window.menuClosedByDoubleClick()) {
        iconDoubleClicked(hwnd);
        return;
    }
    if (picked == nullptr || !picked->active()) return;
    menuItemPicked(hwnd, static_cast<UINT>(reinterpret_cast<std::uintptr_t>(picked->user_data())));
}

int X11Desktop::showMessageBox(HWND, std::string_view text, std::string_view caption,
                               UINT style) {
    const int answer = ShowMessageBox(text, caption, style);
    ownWindowClosed();
    return answer;
}

layer::OpenDialogAnswer X11Desktop::showOpenDialog(const layer::OpenDialogRequest& request) {
    layer::OpenDialogAnswer answer = ShowOpenDialog(request);
    ownWindowClosed();
    return answer;
}

void X11Desktop::ownWindowClosed() {
    for (auto& [hwnd, icon] : icons_)
        if (icon.window && icon.window->shown()) icon.window->ownWindowClosed();
}

void X11Desktop::tellGuardian(bool oursMayBeInPlace) {
    if (!guardian_) return;
    if (oursMayBeInPlace)
        guardian_->arrowChanged();
    else
        guardian_->arrowOriginal();
}

// The theme's own cursors put back, not a copy. Left alone, the arrow in place is the other
// MOXEL's, and none of ours.
bool X11Desktop::putOriginalArrow() {
    const ArrowChange change = replacer_.restoreOriginal();
    watchArrowConnection();
    if (watch_) watch_->follow(replacer_.inPlace());
    const bool sessionBack = putSessionOriginal();
    return (change == ArrowChange::Made || change == ArrowChange::LeftAlone) && sessionBack;
}

// The session's theme switched to MOXEL's arrow, at the size the arrow has. What the session
// would not take is told on standard error; a session with no setting MOXEL knows, once, in a box
// (waitEnded).
bool X11Desktop::putSessionArrow(std::span<const BYTE> shape) {
    if (!session_ || yielded_) return false;
    if (!session_->knowsSetting()) {
        // Told from the loop, as the box of a change that failed once sent is.
        if (!noSettingTold_) Fl::add_timeout(0.0, TellNoSessionSetting, this);
        noSettingTold_ = true;
        return false;
    }
    // The arrow at each size, by whole pixels, so that no client scales it its own way.
    std::vector<wayland::CursorFrame> frames;
    for (const int size : session_->arrowSizes()) {
        const XcursorImageHandle image = ShapeToImage(cursor::ScaleArrowShape(shape, size));
        if (!image) return false;
        wayland::CursorFrame& frame = frames.emplace_back();
        frame.nominalSize = static_cast<std::uint32_t>(size);
        frame.width = image->width;
        frame.height = image->height;
        frame.xhot = image->xhot;
        frame.yhot = image->yhot;
        frame.argb.assign(image->pixels, image->pixels + std::size_t{image->width} * image->height);
    }
    std::string problem;
    const bool made = session_->put(kArrowNames, frames, problem);
    if (!problem.empty()) std::fprintf(stderr, "moxel: %s\n", problem.c_str());
    return made;
}

void X11Desktop::TellNoSessionSetting(void* desktop) {
    static_cast<X11Desktop*>(desktop)->messageBox(
        0,
        "MOXEL changes the arrow of this session's X applications only: the session has no "
        "cursor setting MOXEL knows (GNOME's gsettings, sway), so native Wayland applications "
        "keep their arrow.",
        "MOXEL", MB_ICONINFORMATION);
}

bool X11Desktop::putSessionOriginal() {
    if (!session_) return true;
    std::string problem;
    const bool back = session_->restore(kArrowNames, problem);
    if (!problem.empty()) std::fprintf(stderr, "moxel: %s\n", problem.c_str());
    return back;
}

// Sent without waiting: the server's word on it comes through the connection's descriptor, and a
// change that failed is told then.
bool X11Desktop::putArrow(std::span<const BYTE> shape) {
    startWatch();
    const ArrowChange change = replacer_.send(shape);
    watchArrowConnection();
    if (watch_) watch_->follow(replacer_.inPlace());
    const bool sessionMade = putSessionArrow(shape);
    if (change == ArrowChange::NotMade) return sessionMade;
    // An arrow in view with no name is reached only once it is looked at.
    lookAgain_ = true;
    if (!Fl::has_timeout(SettleLater, this)) Fl::add_timeout(kSettleRetrySeconds, SettleLater, this);
    return true;
}

// Asked to end, or with no window of ours left, the program is told the user has gone, so that
// its window is destroyed and the arrow put back.
bool X11Desktop::handleNextEvent() {
    if (Fl::first_window() == nullptr && icons_.empty()) return false;
    Fl::wait(1e20);
    return true;
}

void X11Desktop::waitEnded() {
    if (yielded_ && !yieldTold_ && !EndSignalArrived()) {
        yieldTold_ = true;
        ShowMessageBox("Another MOXEL now runs on this display and changes its arrow: this one "
                       "ends.",
                       "WARNING", MB_ICONEXCLAMATION);
    }
}

}  // namespace x11
