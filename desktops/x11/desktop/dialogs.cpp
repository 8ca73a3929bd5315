#include "dialogs.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

#include "chooser_filter.h"

namespace x11 {

namespace {

constexpr int kPad = 12;
constexpr int kIconSide = 36;
constexpr int kButtonW = 80, kButtonH = 26;

// The style's icon: stop, exclamation, information or question, drawn as the platform drew them.
class StyleIcon : public Fl_Box {
public:
    StyleIcon(int x, int y, UINT style) : Fl_Box(x, y, kIconSide, kIconSide), kind_(style & 0xF0) {}

    void draw() override {
        switch (kind_) {
        case MB_ICONSTOP:
            fl_color(FL_RED);
            fl_pie(x(), y(), w(), h(), 0, 360);
            fl_color(FL_WHITE);
            fl_line_style(FL_SOLID, 4);
            fl_line(x() + 10, y() + 10, x() + w() - 11, y() + h() - 11);
            fl_line(x() + w() - 11, y() + 10, x() + 10, y() + h() - 11);
            fl_line_style(0);
            break;
        case MB_ICONEXCLAMATION: Mark(FL_YELLOW, FL_BLACK, "!"); break;
        case MB_ICONINFORMATION: Mark(FL_BLUE, FL_WHITE, "i"); break;
        case MB_ICONQUESTION: Mark(fl_rgb_color(0x00, 0x80, 0x00), FL_WHITE, "?"); break;
        default: break;
        }
    }

private:
    void Mark(Fl_Color fill, Fl_Color ink, const char* sign) {
        fl_color(fill);
        fl_pie(x(), y(), w(), h(), 0, 360);
        fl_color(FL_BLACK);
        fl_arc(x(), y(), w(), h(), 0, 360);
        fl_color(ink);
        fl_font(FL_TIMES_BOLD, 26);
        fl_draw(sign, x(), y(), w(), h(), FL_ALIGN_CENTER);
    }

    UINT kind_;
};

// FLTK reads '&' and '@' in labels as markup; the platform's text has none.
std::string Literal(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&' || c == '@') out += c;
        out += c;
    }
    return out;
}

void OnOk(Fl_Widget* button, void*) { button->window()->hide(); }

void RunModal(Fl_Window& window) {
    window.set_modal();
    window.show();
    while (window.shown()) Fl::wait();
}

}  // namespace

int ShowMessageBox(std::string_view text, std::string_view caption, UINT style) {
    std::string body = Literal(text);
    std::string title(caption);
    bool withIcon = (style & 0xF0) != 0;

    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    int textW = 0, textH = 0;
    fl_measure(body.c_str(), textW, textH, 0);
    int textX = kPad + (withIcon ? kIconSide + kPad : 0);
    int bodyH = std::max(textH, withIcon ? kIconSide : 0);
    int width = std::max(textX + textW + kPad, kButtonW + 2 * kPad);
    int height = kPad + bodyH + kPad + kButtonH + kPad;

    Fl_Window window(width, height, title.c_str());
    if (withIcon) new StyleIcon(kPad, kPad, style);  // the window owns its children
    auto* label = new Fl_Box(textX, kPad, textW, bodyH);
    label->copy_label(body.c_str());
    label->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new Fl_Return_Button((width - kButtonW) / 2, kPad + bodyH + kPad, kButtonW,
                                    kButtonH, "OK");
    ok->callback(OnOk);
    window.end();
    window.position((Fl::w() - width) / 2, (Fl::h() - height) / 2);
    window.callback([](Fl_Widget* w, void*) { w->hide(); });  // the title bar's close is OK too
    RunModal(window);
    return IDOK;
}

layer::OpenDialogAnswer ShowOpenDialog(const layer::OpenDialogRequest& request) {
    namespace fs = std::filesystem;
    std::error_code ec;
    // The initial name selects its file in its directory; without one the chooser opens on the
    // current directory, as the platform's did.
    std::string start = request.initialName.empty() ? fs::current_path(ec).string()
                                                    : request.initialName;
    std::string filter = ChooserFilter(request.filters);
    Fl_File_Chooser chooser(start.c_str(), filter.c_str(), Fl_File_Chooser::SINGLE,
                            request.title.c_str());
    int index = static_cast<int>(request.filterIndex);
    if (index >= 1 && index <= static_cast<int>(request.filters.size()))
        chooser.filter_value(index - 1);
    chooser.show();
    while (chooser.shown()) Fl::wait();
    // Closed by Cancel or by its close button, it has forgotten any choice.
    const char* chosen = chooser.value();
    if (chosen == nullptr || *chosen == '\0') return {layer::OpenDialogAnswer::Kind::Cancelled, {}, 0};
    return {layer::OpenDialogAnswer::Kind::Chosen, chosen, 0};
}

}  // namespace x11
