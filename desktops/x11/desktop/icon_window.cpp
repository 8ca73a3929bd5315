#include "icon_window.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "first_map.h"
#include "icon_look.h"
#include "session_theme.h"
#include "title_font.h"
#include "wm_state.h"
#include "xsettings.h"

namespace x11 {

namespace {

using icon_look::kEdgeGap;
constexpr int kIconSize = icon_look::kSide;
constexpr int kMargin = icon_look::kTitleMargin;
constexpr int kTitleFontSize = 11;
// Where the desktop's settings give none (Net/DoubleClickTime).
constexpr unsigned long kDoubleClickMs = 300;
constexpr int kDragThreshold = 3;

Fl_Color Colour(std::uint32_t rgb) {
    return fl_rgb_color(static_cast<uchar>(rgb >> 16), static_cast<uchar>(rgb >> 8),
                        static_cast<uchar>(rgb));
}

}  // namespace

IconWindow::IconWindow(const layer::IconResource* icon, std::string title, IconActions actions)
    : Fl_Double_Window(64, 56), keepAbove_(*this), title_(std::move(title)),
      actions_(std::move(actions)) {
    if (icon != nullptr) {
        static_assert(sizeof(unsigned char) == 1);
        auto rgb = layer::IconRgb(*icon);
        // The image keeps a pointer to its pixels; a copy it owns outlives this vector.
        auto owned = std::make_unique<Fl_RGB_Image>(rgb.data(), icon->width, icon->height, 3);
        image_.reset(static_cast<Fl_RGB_Image*>(owned->copy()));
    }
    titleFont_ = CoreTitleFont::Load(fl_display);
    border(0);
    color(Colour(icon_look::kDesktopColour));
    label(title_.c_str());
    end();
    layoutForTitle();
    Fl::add_system_handler(OnEvent, this);
}

IconWindow::~IconWindow() {
    Fl::remove_system_handler(OnEvent);
    Fl::remove_timeout(OnMapped, this);
    dropTarget_.reset();
    workAreaWatch_.reset();
}

// In the server's font when it has the glyphs; otherwise FLTK's, which loads a font library.
bool IconWindow::titleInCoreFont() const { return titleFont_ && titleFont_->shows(title_); }

TextExtent IconWindow::titleExtent() const {
    if (titleInCoreFont()) return titleFont_->measure(title_);
    fl_font(FL_HELVETICA, kTitleFontSize);
    int textW = 0, textH = 0;
    fl_measure(title_.c_str(), textW, textH, 0);
    return {textW, textH - fl_descent(), fl_descent()};
}

void IconWindow::layoutForTitle() {
    const TextExtent text = titleExtent();
    const int textW = text.width, textH = text.ascent + text.descent;
    int width = std::max(kIconSize, textW + 2 * kMargin) + 2 * kMargin;
    size(width, kMargin + kIconSize + kMargin + textH + kMargin);
}

void IconWindow::setTitle(std::string title) {
    title_ = std::move(title);
    label(title_.c_str());
    layoutForTitle();
    redraw();
}

void IconWindow::present(bool above) {
    above_ = above;
    keepAbove_.want(above);
    WindowAtomsOf(fl_display);  // interned now: mapped() must not wait for the server
    if (!workAreaWatch_) workAreaWatch_ = std::make_unique<WorkAreaWatch>([this] { workAreaChanged(); });
    goHome();
    show();
}

Rect IconWindow::home() const {
    const Rect area = PrimaryWorkArea();
    return {area.x + kEdgeGap, std::max(area.y, area.bottom() - h() - kEdgeGap), w(), h()};
}

void IconWindow::goHome() {
    target_ = home();
    movedByUser_ = false;
    placeChecked_ = false;
    position(target_->x, target_->y);
}

// Where the user put it stays, as long as it is still on a monitor.
void IconWindow::workAreaChanged() {
    if (!shown() || moving_) return;
    if (movedByUser_ && OnOneMonitor({x(), y(), w(), h()})) return;
    if (!movedByUser_ && target_ == home()) return;
    goHome();
}

// Some window managers place a window a little off where it asked to be (i3 moves a floating one
// down by the title bar it does not draw); asked again once, they put it there.
void IconWindow::placedByTheWindowManager() {
    keepAbove_.watch();
    if (placeChecked_ || !target_ || movedByUser_) return;
    const Window xid = fl_xid(this);
    placeChecked_ = true;
    int rootX = 0, rootY = 0;
    Window child = None;
    if (XTranslateCoordinates(fl_display, xid, RootWindow(fl_display, fl_screen), 0, 0, &rootX,
                              &rootY, &child) &&
        (rootX != target_->x || rootY != target_->y))
        XMoveWindow(fl_display, xid, target_->x, target_->y);
}

void IconWindow::OnMapped(void* self) { static_cast<IconWindow*>(self)->placedByTheWindowManager(); }

int IconWindow::OnEvent(void* raw, void* self) {
    auto* window = static_cast<IconWindow*>(self);
    const XEvent& event = *static_cast<const XEvent*>(raw);
    if (event.type == MapNotify && window->shown() && event.xmap.window == fl_xid(window) &&
        event.xmap.event == event.xmap.window)
        Fl::add_timeout(0.0, OnMapped, window);
    return 0;  // FLTK's too
}

void IconWindow::ownWindowClosed() { keepAbove_.ownWindowClosed(); }

// Written as the window maps: set any later, a window manager may have read the window already
// (and given it the focus, or left it in the task bar), and a look at once may find it without
// its states.
void IconWindow::mapped() {
    const WindowAtoms& atoms = WindowAtomsOf(fl_display);
    std::vector<Atom> states{atoms.skipTaskbar, atoms.skipPager};
    if (above_) states.push_back(atoms.above);
    WriteNoFocus(fl_display, fl_xid(this));
    WriteWmStates(fl_display, fl_xid(this), states);
    if (!dropTarget_) {
        dropTarget_ = std::make_unique<XdndTarget>(
            *this, [this] { return actions_.takesDrops && actions_.takesDrops(); },
            [this](std::vector<std::string> files) {
                return actions_.drop && actions_.drop(std::move(files));
            });
    }
}

void IconWindow::setAbove(bool above) {
    above_ = above;
    if (shown()) SetWmState(fl_display, fl_xid(this), "_NET_WM_STATE_ABOVE", above);
    keepAbove_.want(above);
}

void IconWindow::draw() {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    if (image_) image_->draw((w() - kIconSize) / 2, kMargin);
    const TextExtent text = titleExtent();
    const int textW = text.width, textH = text.ascent + text.descent;
    int boxY = kMargin + kIconSize + kMargin / 2;
    fl_color(Colour(icon_look::kTitleBox));
    fl_rectf((w() - textW) / 2 - 2, boxY, textW + 4, textH + 2);
    fl_color(Colour(icon_look::kTitleText));
    const int baseline = boxY + text.ascent + 1;
    if (titleInCoreFont())
        titleFont_->draw(fl_window, fl_gc, (w() - textW) / 2, baseline, title_);
    else
        fl_draw(title_.c_str(), (w() - textW) / 2, baseline);
}

// At once where the pointer is, so that the icon follows it even when the pointer moves no more
// before the click.
void IconWindow::beginMove() {
    moving_ = true;
    grabX_ = w() / 2;
    grabY_ = h() / 2;
    int x = 0, y = 0;
    Fl::get_mouse(x, y);
    hangFrom(x, y);
    Fl::grab(this);
}

void IconWindow::hangFrom(int pointerX, int pointerY) {
    movedByUser_ = true;
    position(pointerX - grabX_, pointerY - grabY_);
}

// The desktop's double-click time, read at each click: the user may change it at any time.
unsigned long IconWindow::doubleClickMs() const {
    const std::string bytes = XSettingsBytes(fl_display);
    const std::optional<int> ms = ReadDoubleClickTime(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    return ms ? static_cast<unsigned long>(*ms) : kDoubleClickMs;
}

// The left button on the icon within the double-click time of the click before it (of its
// press, by the server's clock): pressed, as the icon sees it, or, where the open menu closed on
// the second click, pressed or released, as FLTK's menu ends on either.
bool IconWindow::secondClick(bool releaseToo) const {
    if (!clicked_ || fl_xevent == nullptr || fl_xevent->xbutton.button != Button1 ||
        !(fl_xevent->type == ButtonPress || (releaseToo && fl_xevent->type == ButtonRelease)))
        return false;
    const int x = fl_xevent->xbutton.x_root, y = fl_xevent->xbutton.y_root;
    return x >= this->x() && x < this->x() + w() && y >= this->y() && y < this->y() + h() &&
           fl_xevent->xbutton.time - clickTime_ <= doubleClickMs();
}

bool IconWindow::menuClosedByDoubleClick() {
    if (!secondClick(true)) return false;
    clicked_ = false;  // its release finds no press: nothing more happens
    return true;
}

int IconWindow::handle(int event) {
    switch (event) {
    case FL_SHOW:
        if (shown()) mapped();
        return Fl_Double_Window::handle(event);
    case FL_HIDE:
        dropTarget_.reset();  // its window goes
        return Fl_Double_Window::handle(event);
    case FL_PUSH:
        if (moving_) {
            // Put down where the click was, whatever motion went unseen before it.
            hangFrom(Fl::event_x_root(), Fl::event_y_root());
            moving_ = false;
            Fl::grab(nullptr);
            return 1;
        }
        if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
        if (secondClick(false)) {
            // The double click: the platform asks the window to open, and no drag begins.
            clicked_ = false;
            pressed_ = false;
            if (actions_.doubleClick) actions_.doubleClick();
            return 1;
        }
        pressed_ = true;
        dragged_ = false;
        pressTime_ = fl_xevent != nullptr ? fl_xevent->xbutton.time : CurrentTime;
        grabX_ = Fl::event_x();
        grabY_ = Fl::event_y();
        return 1;
    case FL_DRAG:
        if (pressed_ && (dragged_ || std::abs(Fl::event_x() - grabX_) > kDragThreshold ||
                         std::abs(Fl::event_y() - grabY_) > kDragThreshold)) {
            dragged_ = true;
            hangFrom(Fl::event_x_root(), Fl::event_y_root());
        }
        return 1;
    case FL_MOVE:
        if (moving_) hangFrom(Fl::event_x_root(), Fl::event_y_root());
        return 1;
    case FL_RELEASE:
        if (pressed_ && !dragged_) {
            // The menu opens at once, as a Windows 3.x icon's did; a second click within the
            // double-click time is the double click (secondClick), and closes it.
            pressed_ = false;
            clicked_ = true;
            clickTime_ = pressTime_;
            if (actions_.click) actions_.click();
            return 1;
        }
        pressed_ = false;
        return 1;
    default:
        return Fl_Double_Window::handle(event);
    }
}

}  // namespace x11
