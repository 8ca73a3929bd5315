// How MOXEL starts on every real desktop, once the desktop is made: the one function the mains
// call after what is their own (the command line read, the display opened, the guardian started).
#pragma once

#include <optional>
#include <string>

#include "real_desktop.h"

namespace real {

struct StartUp {
    // A guardian was wanted and could not be started: the user is warned that the original arrow
    // will not come back by itself if MOXEL is killed.
    bool guardianMissing = false;
    // Another MOXEL runs already: the program sees it as its previous instance, and says so.
    bool previousInstance = false;
    // The file named on the command line, dropped on the icon once it shows.
    std::optional<std::string> file;
};

// The user warned of a missing guardian, the machine described (Windows 3.10, the version with
// drops and TopWindow, with the desktop's arrow), the program run on it. Its exit code; 1, the
// user told why in a box, when the machine cannot be modelled.
int Run(RealDesktop& desktop, const StartUp& start);

}  // namespace real
