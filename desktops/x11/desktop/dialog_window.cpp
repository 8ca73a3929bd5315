#include "dialog_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <memory>

#include "first_map.h"
#include "window_manager.h"

namespace x11 {

namespace {

// Room in a title bar besides the title: the frame's icon, its buttons and margins, with some
// to spare for a window manager whose title font is larger than FLTK's.
constexpr int kTitleBarRoom = 96;
// Where a fixed dialog's content ends: FLTK's boxes keep this much from their right edge.
constexpr int kRightMargin = 10;

// The dialog of ours, other than `dialog`, that is open and was shown last.
Window OwnerOf(const Fl_Window& dialog) {
    for (Fl_Window* w = Fl::first_window(); w != nullptr; w = Fl::next_window(w))
        if (w != &dialog && w->modal() && !w->menu_window() && w->shown()) return fl_xid(w);
    return None;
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

class ShowingHook : public Fl_Widget {
public:
    ShowingHook() : Fl_Widget(0, 0, 0, 0) {
        box(FL_NO_BOX);
        clear_visible_focus();  // never a stop for Tab
    }

    // What may take a round trip is done here, before the dialog shows.
    void ready(DialogFrame frame) {
        frame_ = frame;
        WindowAtomsOf(fl_display);
        managed_ = WindowManagerRuns(fl_display);
    }

    void draw() override {}

    int handle(int event) override {
        if (event == FL_SHOW && window() != nullptr && window()->shown()) mapped(*window());
        return 0;
    }

private:
    void mapped(Fl_Window& dialog) {
        if (frame_ == DialogFrame::Fixed) FitTitle(dialog);  // first: it writes FLTK's hints
        const Window xid = fl_xid(&dialog);
        if (const Window owner = OwnerOf(dialog); owner != None)
            XSetTransientForHint(fl_display, xid, owner);
        else
            XDeleteProperty(fl_display, xid, XA_WM_TRANSIENT_FOR);
        WriteDialogKind(fl_display, xid, frame_ == DialogFrame::Resizable);
        // The last event FLTK read is the user's action that opened the dialog: the click or key
        // that picked from the menu, or the drop. None yet at start.
        const Time userTime = fl_event_time;
        if (userTime != CurrentTime) WriteUserTime(fl_display, xid, userTime);
        // Mapped already, in the same batch: with no window manager the window is viewable now.
        if (!managed_) XSetInputFocus(fl_display, xid, RevertToPointerRoot, userTime);
    }

    DialogFrame frame_ = DialogFrame::Fixed;
    bool managed_ = false;
};

}  // namespace

void DressDialog(Fl_Window& dialog, DialogFrame frame) {
    ShowingHook* hook = nullptr;
    for (int i = 0; i < dialog.children() && hook == nullptr; ++i)
        hook = dynamic_cast<ShowingHook*>(dialog.child(i));
    if (hook == nullptr) {
        auto made = std::make_unique<ShowingHook>();
        hook = made.get();
        dialog.add(made.release());  // the dialog owns its widgets, and deletes them with it
    }
    hook->ready(frame);
}

}  // namespace x11
