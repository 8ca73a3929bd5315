#include "dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Widget.H>
#include <FL/fl_ask.H>

#include <filesystem>
#include <string>
#include <system_error>

#include "chooser_filter.h"
#include "cursor_preview.h"
#include "dialog_window.h"
#include "toolkit_preferences.h"
#include "typed_name.h"

namespace x11 {

namespace {

constexpr UINT kIconMask = 0xF0;

// FLTK's message box shows the platform's exactly: its text once each '@' is doubled (FLTK reads
// '@' as the start of a symbol; '&' is markup in button labels only, so it stays as it is), the
// caption as its title, one OK button once fl_close says "OK", and the style's icon drawn by its
// icon box. So it is the one used, rather than a box of our own.
std::string Literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '@') out += c;
        out += c;
    }
    return out;
}

// The style's icon in FLTK's icon box: a stop sign, '!', 'i' or '?' on a disc of the colour the
// platform gave each. A style without an icon hides the box; the text keeps its place beside it.
void ShowStyleIcon(Fl_Widget& icon, UINT style) {
    struct Look {
        Fl_Color disc;
        Fl_Color ink;
        Fl_Font font;
        const char* sign;
    };
    Look look{};
    switch (style & kIconMask) {
    case MB_ICONSTOP: look = {FL_RED, FL_WHITE, FL_HELVETICA_BOLD, "X"}; break;
    case MB_ICONQUESTION: look = {fl_rgb_color(0x00, 0x80, 0x00), FL_WHITE, FL_TIMES_BOLD, "?"}; break;
    case MB_ICONEXCLAMATION: look = {FL_YELLOW, FL_BLACK, FL_TIMES_BOLD, "!"}; break;
    case MB_ICONINFORMATION: look = {FL_BLUE, FL_WHITE, FL_TIMES_BOLD, "i"}; break;
    default: icon.hide(); return;
    }
    icon.box(FL_OVAL_BOX);
    icon.color(look.disc);
    icon.labelcolor(look.ink);
    icon.labelfont(look.font);
    icon.label(look.sign);
}

// The icon box and the button's label are FLTK's, shared with the dialogs it shows itself (the
// file chooser's alerts): each is given back as it was.
class MessageBoxDress {
public:
    MessageBoxDress()
        : icon_(*fl_message_icon()), box_(icon_.box()), disc_(icon_.color()),
          ink_(icon_.labelcolor()), font_(icon_.labelfont()), sign_(icon_.label()),
          shown_(icon_.visible() != 0), close_(fl_close) {}
    ~MessageBoxDress() {
        icon_.box(box_);
        icon_.color(disc_);
        icon_.labelcolor(ink_);
        icon_.labelfont(font_);
        icon_.label(sign_);
        if (shown_) icon_.show();
        fl_close = close_;
    }
    MessageBoxDress(const MessageBoxDress&) = delete;
    MessageBoxDress& operator=(const MessageBoxDress&) = delete;

    Fl_Widget& icon() { return icon_; }

private:
    Fl_Widget& icon_;
    Fl_Boxtype box_;
    Fl_Color disc_;
    Fl_Color ink_;
    Fl_Font font_;
    const char* sign_;
    bool shown_;
    const char* close_;
};

// Whether the window it is put in has been hidden since: FLTK tells a window's widgets when it
// hides. It takes itself out of the window at its end.
class HideWatch : public Fl_Widget {
public:
    explicit HideWatch(Fl_Window& window) : Fl_Widget(0, 0, 0, 0), window_(window) {
        box(FL_NO_BOX);
        clear_visible_focus();  // never a stop for Tab
        window_.add(this);
    }
    ~HideWatch() override { window_.remove(this); }
    HideWatch(const HideWatch&) = delete;
    HideWatch& operator=(const HideWatch&) = delete;

    bool hidden() const { return hidden_; }
    void draw() override {}
    int handle(int event) override {
        if (event == FL_HIDE) hidden_ = true;
        return 0;
    }

private:
    Fl_Window& window_;
    bool hidden_ = false;
};

}  // namespace

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style) {
    KeepToolkitPreferencesInMemory();
    const std::string body = Literal(text);
    const std::string title(caption);
    MessageBoxDress dress;
    ShowStyleIcon(dress.icon(), style);
    DressDialog(*dress.icon().window(), DialogFrame::Fixed);
    fl_close = "OK";
    fl_message_title(title.c_str());  // for this box only
    fl_message("%s", body.c_str());   // modal; returns once it has closed
    return IDOK;
}

layer::OpenDialogAnswer ShowOpenDialog(const layer::OpenDialogRequest& request) {
    KeepToolkitPreferencesInMemory();
    namespace fs = std::filesystem;
    std::error_code ec;
    // The initial name selects its file in its directory; without one the chooser opens on the
    // current directory, as the platform's did.
    std::string start = request.initialName.empty() ? fs::current_path(ec).string()
                                                    : request.initialName;
    std::string filter = ChooserFilter(request.filters);
    PreviewCursorFiles();
    Fl_File_Chooser chooser(start.c_str(), filter.c_str(), Fl_File_Chooser::SINGLE,
                            request.title.c_str());
    int index = static_cast<int>(request.filterIndex);
    if (index >= 1 && index <= static_cast<int>(request.filters.size()))
        chooser.filter_value(index - 1);
    TypedName typed(chooser);
    DressDialog(*chooser.newButton->window(), DialogFrame::Resizable);
    DressDialog(*fl_message_icon()->window(), DialogFrame::Fixed);  // its alerts
    {
        // The chooser runs FLTK's loop while it shows (loading its preview): closed then, by the
        // user or by the end, it gives its name field the focus as it finishes, which shows its
        // window again. Closed, it stays closed.
        HideWatch closed(*chooser.newButton->window());
        chooser.show();
        if (closed.hidden()) chooser.hide();
    }
    while (chooser.shown()) Fl::wait();
    if (typed.taken()) return {layer::OpenDialogAnswer::Kind::Chosen, *typed.taken(), 0};
    // A file double-clicked in the list. Closed by Cancel or by its close button, the chooser
    // has forgotten any choice.
    const char* chosen = chooser.value();
    if (chosen == nullptr || *chosen == '\0') return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
    return {layer::OpenDialogAnswer::Kind::Chosen, chosen, 0};
}

}  // namespace x11
