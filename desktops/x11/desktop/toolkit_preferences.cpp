#include "toolkit_preferences.h"

#include <FL/Fl.H>
#include <FL/Fl_File_Chooser.H>
#include <FL/Fl_Preferences.H>

namespace x11 {

namespace {

// What has to be set is private to FLTK: reached through the one place where C++ checks no
// access, the arguments of an explicit instantiation. Each tag names a member and its type; the
// compiler checks both against FLTK's own header.
template <typename Tag, typename Tag::Type Member>
struct Reach {
    friend typename Tag::Type Address(Tag) { return Member; }
};

struct OptionsRead {
    using Type = unsigned char*;
};
struct Options {
    using Type = unsigned char (*)[Fl::OPTION_LAST];
};
struct ChooserPreferences {
    using Type = Fl_Preferences**;
};

OptionsRead::Type Address(OptionsRead);
Options::Type Address(Options);
ChooserPreferences::Type Address(ChooserPreferences);

template struct Reach<OptionsRead, &Fl::options_read_>;
template struct Reach<Options, &Fl::options_>;
template struct Reach<ChooserPreferences, &Fl_File_Chooser::prefs_>;

}  // namespace

void KeepToolkitPreferencesInMemory() {
    unsigned char& read = *Address(OptionsRead{});
    if (read != 0) return;
    unsigned char (&options)[Fl::OPTION_LAST] = *Address(Options{});
    options[Fl::OPTION_ARROW_FOCUS] = 0;
    options[Fl::OPTION_VISIBLE_FOCUS] = 1;
    options[Fl::OPTION_DND_TEXT] = 1;
    options[Fl::OPTION_SHOW_TOOLTIPS] = 1;
    options[Fl::OPTION_FNFC_USES_GTK] = 1;
    read = 1;
    // The chooser makes its database with its first instance, when it has none.
    static Fl_Preferences chooser(static_cast<Fl_Preferences*>(nullptr), "filechooser");
    Fl_Preferences*& preferences = *Address(ChooserPreferences{});
    if (preferences == nullptr) preferences = &chooser;
}

}  // namespace x11
