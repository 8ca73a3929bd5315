/*
 * Puts its own callbacks on two widgets inside FLTK's file chooser, found by their type in the
 * chooser's window. Typing then only switches OK on or off, while Enter and OK both lead to
 * take(), which opens a folder, shows an alert, or stores the path and hides the chooser. The
 * callbacks hold a plain pointer to this object, so it must outlive their use.
 */
#include "typed_name.h"

#include <FL/Fl.H>
#include <FL/Fl_Group.H>
#include <FL/filename.H>
#include <FL/fl_ask.H>

#include <filesystem>
#include <system_error>

namespace x11 {

namespace {

// The first widget of type T in the group or inside its groups.
template <typename T>
T* Find(Fl_Group& group) {
    for (int i = 0; i < group.children(); ++i) {
        Fl_Widget* child = group.child(i);
        if (auto* found = dynamic_cast<T*>(child)) return found;
        if (Fl_Group* inner = child->as_group())
            if (T* found = Find<T>(*inner)) return found;
    }
    return nullptr;
}

bool EnterPressed() {
    return Fl::event() == FL_KEYBOARD &&
           (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter);
}

}  // namespace

TypedName::TypedName(Fl_File_Chooser& chooser) : chooser_(chooser) {
    // The chooser keeps its widgets to itself; its window is the one that holds newButton.
    Fl_Window* window = chooser.newButton->window();
    if (window == nullptr) return;
    name_ = Find<Fl_File_Input>(*window);
    ok_ = Find<Fl_Return_Button>(*window);
    if (name_ == nullptr || ok_ == nullptr) {  // a chooser laid out otherwise keeps its own ways
        name_ = nullptr;
        ok_ = nullptr;
        return;
    }
    name_->callback(&OnName, this);
    // Enter must call back even when the text has not changed since the last time.
    name_->when(FL_WHEN_CHANGED | FL_WHEN_ENTER_KEY_ALWAYS);
    ok_->callback(&OnOk, this);
}

void TypedName::OnName(Fl_Widget*, void* self) {
    auto& typed = *static_cast<TypedName*>(self);
    // Typing and Enter share this callback; only FLTK's current event tells them apart.
    if (EnterPressed()) return typed.take();
    const char* text = typed.name_->value();
    if (text != nullptr && *text != '\0')
        typed.ok_->activate();
    else
        typed.ok_->deactivate();
}

void TypedName::OnOk(Fl_Widget*, void* self) { static_cast<TypedName*>(self)->take(); }

void TypedName::take() {
    namespace fs = std::filesystem;
    const char* text = name_->value();
    if (text == nullptr || *text == '\0') return;
    char expanded[FL_PATH_MAX] = {};
    fl_filename_expand(expanded, sizeof expanded, text);
    fs::path path(expanded);
    if (path.is_relative() && chooser_.directory() != nullptr)
        path = fs::path(chooser_.directory()) / path;
    // Works on the text alone: "../b.txt" typed in /home/a becomes /home/b.txt, without following
    // symbolic links.
    path = path.lexically_normal();
    std::error_code ec;
    // With ec a failed lookup gives false instead of throwing, so such a path ends at the alert
    // below.
    if (fs::is_directory(path, ec)) {
        chooser_.directory(path.string().c_str());
        return;
    }
    if (!fs::exists(path, ec)) {
        fl_alert("%s", Fl_File_Chooser::existing_file_label);
        return;
    }
    taken_ = path.string();
    chooser_.hide();
}

}  // namespace x11
