// The platform's dialogs as FLTK presents them: the message box and the Open dialog.
#pragma once

#include <string_view>

#include "desktop.h"

namespace x11 {

// Each dialog is modal and returns once its window has closed, whoever closed it (the user, or
// CloseMenuAndDialogs when the program is asked to end): it gives what closing it gives.

// The caption as title, the text, one OK button and the style's icon. Returns IDOK.
int ShowMessageBox(std::string_view text, std::string_view caption, UINT style);

// Chosen with the file the user chose; Cancelled when the chooser closed without one.
layer::OpenDialogAnswer ShowOpenDialog(const layer::OpenDialogRequest& request);

}  // namespace x11
