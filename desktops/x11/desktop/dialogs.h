// The platform's dialogs as FLTK presents them: the message box and the Open dialog.
#pragma once

#include <functional>
#include <string_view>

#include "desktop.h"

namespace x11 {

// Each dialog is modal and returns when the user closes it, or as soon as `ending` says the
// program must end (the dialog then gives what closing it would give).
using EndingCheck = std::function<bool()>;

// The caption as title, the text, one OK button and the style's icon. Returns IDOK.
int ShowMessageBox(std::string_view text, std::string_view caption, UINT style,
                   const EndingCheck& ending);

layer::OpenDialogAnswer ShowOpenDialog(const layer::OpenDialogRequest& request,
                                       const EndingCheck& ending);

}  // namespace x11
