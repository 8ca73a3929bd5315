// X errors of one connection counted instead of ending the process through Xlib's default
// handler. The handler is the process's own (FLTK has one too): errors of other connections go on
// to the handler that was there before, and that one is put back when the trap ends.
#pragma once

#include <X11/Xlib.h>

namespace x11 {

class ErrorTrap {
public:
    // Syncs first: errors of earlier requests belong to whoever made them.
    explicit ErrorTrap(Display* display) : display_(display), outer_(current_) {
        XSync(display_, False);
        previous_ = XSetErrorHandler(&Record);
        current_ = this;
    }
    // Syncs first, so that errors of requests made under the trap are caught by it.
    ~ErrorTrap() {
        XSync(display_, False);
        XSetErrorHandler(previous_);
        current_ = outer_;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Syncs, then tells whether an error arrived since the trap was set.
    bool failed() {
        XSync(display_, False);
        return errors_ != 0;
    }

private:
    static int Record(Display* display, XErrorEvent* event) {
        for (ErrorTrap* trap = current_; trap != nullptr; trap = trap->outer_) {
            if (trap->display_ == display) {
                ++trap->errors_;
                return 0;
            }
        }
        ErrorTrap* outermost = current_;
        while (outermost != nullptr && outermost->outer_ != nullptr) outermost = outermost->outer_;
        auto* forward = outermost != nullptr ? outermost->previous_ : nullptr;
        return forward != nullptr ? forward(display, event) : 0;
    }

    static inline ErrorTrap* current_ = nullptr;

    Display* display_;
    ErrorTrap* outer_;
    int (*previous_)(Display*, XErrorEvent*) = nullptr;
    int errors_ = 0;
};

}  // namespace x11
