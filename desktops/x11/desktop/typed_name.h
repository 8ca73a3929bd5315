// The Open dialog's name field taking what the user types as it is typed. FLTK's chooser
// completes names while they are typed and changes folder at each '/', which garbles any name
// typed faster than it redraws; here nothing is completed, and Enter (or OK) takes the name.
#pragma once

#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_File_Input.H>
#include <FL/Fl_Return_Button.H>

#include <optional>
#include <string>

namespace x11 {

class TypedName {
public:
    // Takes over the chooser's name field and its OK button, for as long as it lives.
    explicit TypedName(Fl_File_Chooser& chooser);
    TypedName(const TypedName&) = delete;
    TypedName& operator=(const TypedName&) = delete;

    // The file the user took with Enter or OK, if any. A name is read as it stands after ~ and
    // $VARIABLE are expanded, relative to the folder the chooser shows: a folder is opened in
    // the chooser, a file that exists is taken and closes it, and for any other name FLTK's
    // own alert asks for an existing file.
    const std::optional<std::string>& taken() const { return taken_; }

private:
    static void OnName(Fl_Widget*, void* self);
    static void OnOk(Fl_Widget*, void* self);
    void take();

    Fl_File_Chooser& chooser_;
    Fl_File_Input* name_ = nullptr;
    Fl_Return_Button* ok_ = nullptr;
    std::optional<std::string> taken_;
};

}  // namespace x11
