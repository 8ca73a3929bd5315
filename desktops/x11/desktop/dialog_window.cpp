#include "dialog_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>
#include <vector>

#include "first_map.h"
#include "screen_area.h"
#include "window_manager.h"

namespace x11 {

namespace {

// Room in a title bar besides the title: the frame's icon, its buttons and margins, with some
// to spare for a window manager whose title font is larger than FLTK's.
constexpr int kTitleBarRoom = 96;
// Where a fixed dialog's content ends: FLTK's boxes keep this much from their right edge.
constexpr int kRightMargin = 10;
// What a window manager's frame adds around a dialog, at most: its title bar above, its border
// on the other sides. A dialog kept clear of the icon keeps its frame clear too.
constexpr int kFrameTop = 32, kFrameSide = 8;
// Between a dialog's frame and the icon.
constexpr int kIconGap = 8;

Rect RectOf(const Fl_Window& w) { return {w.x(), w.y(), w.w(), w.h()}; }

// The dialog of ours, other than `dialog`, that is open and was shown last.
Fl_Window* OwnerOf(const Fl_Window& dialog) {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w != &dialog && w->modal() && !w->menu_window() && w->shown()) return w;
    return nullptr;
}

// The windows of ours that a dialog keeps clear of: those that are neither dialogs nor menus,
// which is the icon, with room around it.
std::vector<Rect> IconsOf(const Fl_Window& dialog) {
    std::vector<Rect> icons;
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w != &dialog && !w->modal() && !w->menu_window() && w->parent() == nullptr && w->shown())
            icons.push_back({w->x() - kIconGap, w->y() - kIconGap, w->w() + 2 * kIconGap,
                             w->h() + 2 * kIconGap});
    return icons;
}

bool ClearOf(const Rect& frame, const std::vector<Rect>& icons) {
    return std::none_of(icons.begin(), icons.end(), [&](const Rect& i) { return i.intersects(frame); });
}

// `frame` within `area`, moved the least that clears it of every icon: above, below, left or
// right of the icon in its way. Nothing when no such place lies within the area.
std::optional<Rect> PlaceClear(Rect frame, const Rect& area, const std::vector<Rect>& icons) {
    frame.x = std::max(area.x, std::min(frame.x, area.right() - frame.width));
    frame.y = std::max(area.y, std::min(frame.y, area.bottom() - frame.height));
    if (ClearOf(frame, icons)) return frame;
    std::optional<Rect> best;
    long bestDistance = LONG_MAX;
    for (const Rect& icon : icons) {
        if (!icon.intersects(frame)) continue;
        const Rect moves[] = {{frame.x, icon.y - frame.height, frame.width, frame.height},
                              {frame.x, icon.bottom(), frame.width, frame.height},
                              {icon.x - frame.width, frame.y, frame.width, frame.height},
                              {icon.right(), frame.y, frame.width, frame.height}};
        for (const Rect& move : moves) {
            if (!area.contains(move) || !ClearOf(move, icons)) continue;
            const long distance = std::abs(move.x - frame.x) + std::abs(move.y - frame.y);
            if (distance < bestDistance) {
                bestDistance = distance;
                best = move;
            }
        }
    }
    return best;
}

// Where a dialog is to go: the work area of the monitor its owner is on (the dialog it opens over,
// else the icon), and the icons it keeps clear of. Read before the dialog shows: as it maps, a
// request that waits for the server would send the map ahead of the dialog's place.
struct Surroundings {
    Rect area;
    std::vector<Rect> icons;
};

Surroundings SurroundingsOf(const Fl_Window& dialog) {
    std::vector<Rect> icons = IconsOf(dialog);
    const Fl_Window* owner = OwnerOf(dialog);
    const Rect area = owner != nullptr ? WorkAreaAround(RectOf(*owner))
                      : !icons.empty() ? WorkAreaAround(icons.front())
                                       : PrimaryWorkArea();
    return {area, std::move(icons)};
}

// Centred on the work area, as the platform centres its boxes, and clear of the icon. False when
// the monitor has no room for it beside the icon: it then stays centred, and must be kept above
// the icon.
bool Place(Fl_Window& dialog, const Surroundings& around) {
    const Rect& area = around.area;
    const int width = dialog.w() + 2 * kFrameSide, height = dialog.h() + kFrameTop + kFrameSide;
    const Rect centred{area.x + (area.width - width) / 2, area.y + (area.height - height) / 2,
                       width, height};
    const std::optional<Rect> clear = PlaceClear(centred, area, around.icons);
    const Rect frame = clear.value_or(centred);
    dialog.position(frame.x + kFrameSide, frame.y + kFrameTop);
    return clear.has_value();
}

// FLTK's message box keeps the room of its icon when it shows none, where the platform's box
// begins with its text: what stood beside the icon moves into its room, and the box narrows as
// much.
void CloseIconGap(Fl_Window& dialog) {
    Fl_Widget& icon = *fl_message_icon();
    if (icon.window() != &dialog || icon.visible()) return;
    const int iconRight = icon.x() + icon.w();
    const auto beside = [&](const Fl_Widget& c) {
        return &c != &icon && c.visible() && c.w() > 0 && c.x() >= iconRight;
    };
    // As far as its text stands from the icon's place.
    int room = INT_MAX;
    for (int i = 0; i < dialog.children(); ++i)
        if (const Fl_Widget& c = *dialog.child(i);
            beside(c) && c.label() != nullptr && dynamic_cast<const Fl_Button*>(&c) == nullptr)
            room = std::min(room, c.x() - icon.x());
    if (room == INT_MAX || room <= 0) return;
    for (int i = 0; i < dialog.children(); ++i)
        if (Fl_Widget& child = *dialog.child(i); beside(child))
            child.position(child.x() - room, child.y());
    Fl_Widget* resizable = dialog.resizable();
    dialog.resizable(nullptr);  // the children are placed already
    dialog.size(dialog.w() - room, dialog.h());
    dialog.resizable(resizable);
    dialog.size_range(dialog.w(), dialog.h(), dialog.w(), dialog.h());
}

// Wider, so that the title fits: the buttons move with the right edge, what reached that edge
// grows with it, the rest stays.
void FitTitle(Fl_Window& dialog) {
    if (dialog.label() == nullptr) return;
    fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);
    const int wanted = static_cast<int>(fl_width(dialog.label())) + kTitleBarRoom;
    const int grow = wanted - dialog.w();
    if (grow <= 0) return;
    for (int i = 0; i < dialog.children(); ++i) {
        Fl_Widget& child = *dialog.child(i);
        if (dynamic_cast<Fl_Button*>(&child) != nullptr)
            child.position(child.x() + grow, child.y());
        else if (child.x() + child.w() >= dialog.w() - kRightMargin)
            child.size(child.w() + grow, child.h());
    }
    Fl_Widget* resizable = dialog.resizable();
    dialog.resizable(nullptr);  // the children are placed already
    dialog.size(wanted, dialog.h());
    dialog.resizable(resizable);
    dialog.size_range(wanted, dialog.h(), wanted, dialog.h());
}

// FLTK makes every window of its own a drop target, and reads what is dropped on one by waiting in
// a loop of its own, however long the drag's source takes. Only the icon takes drops: a dialog says
// it takes none, and what a source sends it regardless is kept from FLTK unanswered, as a window
// that takes no drops leaves it.
struct XdndAtoms {
    Atom aware, enter, position, leave, drop;
};

const XdndAtoms& XdndAtomsOf(Display* display) {
    static const XdndAtoms atoms = [display] {
        const char* names[] = {"XdndAware", "XdndEnter", "XdndPosition", "XdndLeave", "XdndDrop"};
        Atom got[5];
        XInternAtoms(display, const_cast<char**>(names), 5, False, got);
        return XdndAtoms{got[0], got[1], got[2], got[3], got[4]};
    }();
    return atoms;
}

bool IsDialogOfOurs(Window xid) {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w->modal() && !w->menu_window() && fl_xid(w) == xid) return true;
    return false;
}

int KeepDropsFromDialogs(void* raw, void*) {
    const XEvent& event = *static_cast<const XEvent*>(raw);
    if (event.type != ClientMessage) return 0;
    const XdndAtoms& atoms = XdndAtomsOf(fl_display);
    const Atom type = event.xclient.message_type;
    const bool xdnd = type == atoms.enter || type == atoms.position || type == atoms.leave ||
                      type == atoms.drop;
    return xdnd && IsDialogOfOurs(event.xclient.window) ? 1 : 0;
}

class ShowingHook : public Fl_Widget {
public:
    ShowingHook() : Fl_Widget(0, 0, 0, 0) {
        box(FL_NO_BOX);
        clear_visible_focus();  // never a stop for Tab
    }

    // What may take a round trip is done here, before the dialog shows.
    void ready(Fl_Window& dialog, DialogFrame frame) {
        frame_ = frame;
        around_ = SurroundingsOf(dialog);
        // FLTK would put its message box where the pointer is, with OK under it, once the box
        // is on the screen; it is placed here instead.
        if (fl_message_icon()->window() == &dialog) fl_message_hotspot(0);
        fl_font(FL_HELVETICA_BOLD, FL_NORMAL_SIZE);  // the title's, loaded now
        WindowAtomsOf(fl_display);
        XdndAtomsOf(fl_display);
        managed_ = WindowManagerRuns(fl_display);
    }

    void draw() override {}

    int handle(int event) override {
        if (event == FL_SHOW && window() != nullptr && window()->shown()) mapped(*window());
        return 0;
    }

private:
    void mapped(Fl_Window& dialog) {
        // First: they write FLTK's hints, which WriteDialogKind's replace in part.
        if (frame_ == DialogFrame::Fixed) {
            CloseIconGap(dialog);
            FitTitle(dialog);
        }
        const bool clear = Place(dialog, around_);
        // Its size hints, written again, carry the place too, as some window managers read it.
        if (frame_ == DialogFrame::Fixed) dialog.size_range(dialog.w(), dialog.h(), dialog.w(), dialog.h());
        const Window xid = fl_xid(&dialog);
        XDeleteProperty(fl_display, xid, XdndAtomsOf(fl_display).aware);
        if (const Fl_Window* owner = OwnerOf(dialog); owner != nullptr)
            XSetTransientForHint(fl_display, xid, fl_xid(owner));
        else
            XDeleteProperty(fl_display, xid, XA_WM_TRANSIENT_FOR);
        WriteDialogKind(fl_display, xid, frame_ == DialogFrame::Resizable);
        // Over the icon, where there is no room beside it. The icon, kept above by itself,
        // leaves a window of ours that lies over it there.
        if (!clear) AddWmState(fl_display, xid, WindowAtomsOf(fl_display).above);
        // The last event FLTK read is the user's action that opened the dialog: the click or key
        // that picked from the menu, or the drop. None yet at start.
        const Time userTime = fl_event_time;
        if (userTime != CurrentTime) WriteUserTime(fl_display, xid, userTime);
        // Mapped already, in the same batch: with no window manager the window is viewable now.
        if (!managed_) XSetInputFocus(fl_display, xid, RevertToPointerRoot, userTime);
    }

    DialogFrame frame_ = DialogFrame::Fixed;
    Surroundings around_;
    bool managed_ = false;
};

}  // namespace

void DressDialog(Fl_Window& dialog, DialogFrame frame) {
    static const bool kept = (Fl::add_system_handler(KeepDropsFromDialogs, nullptr), true);
    (void)kept;
    ShowingHook* hook = nullptr;
    for (int i = 0; i < dialog.children() && hook == nullptr; ++i)
        hook = dynamic_cast<ShowingHook*>(dialog.child(i));
    if (hook == nullptr) {
        auto made = std::make_unique<ShowingHook>();
        hook = made.get();
        dialog.add(made.release());  // the dialog owns its widgets, and deletes them with it
    }
    hook->ready(dialog, frame);
}

}  // namespace x11
