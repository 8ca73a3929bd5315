// A window on the desktop that looks like a Windows 3.x icon: the icon, its title under it.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "resources.h"
#include "title_font.h"
#include "xdnd_target.h"

namespace x11 {

// What the icon does with what the user does to it.
struct IconActions {
    std::function<void()> click;        // a single click: the system menu
    std::function<void()> doubleClick;  // the platform asks the window to open
    std::function<bool()> takesDrops;
    std::function<bool(const std::string& uriList)> drop;  // true when the drop was taken
};

class IconWindow : public Fl_Double_Window {
public:
    IconWindow(const layer::IconResource* icon, std::string title, IconActions actions);
    ~IconWindow() override;

    // Shown without the focus, out of the task bar, at the desktop's lower left as icons were;
    // above the other windows when `above`. The window manager finds all of it on the window
    // from the start.
    void present(bool above);
    // Kept above the other windows, or no longer.
    void setAbove(bool above);
    void setTitle(std::string title);
    // Hangs from the pointer by its middle, following it, until a click puts it down there.
    void beginMove();

    int handle(int event) override;
    void draw() override;

private:
    static void OnClickTimeout(void* self);
    bool titleInCoreFont() const;
    TextExtent titleExtent() const;
    void layoutForTitle();
    void hangFrom(int pointerX, int pointerY);
    void mapped();

    std::unique_ptr<Fl_RGB_Image> image_;
    std::unique_ptr<CoreTitleFont> titleFont_;
    std::unique_ptr<XdndTarget> dropTarget_;  // while the window is on the screen
    std::string title_;
    IconActions actions_;
    bool pressed_ = false;
    bool dragged_ = false;
    bool moving_ = false;
    bool clickPending_ = false;
    bool above_ = false;
    int grabX_ = 0, grabY_ = 0;  // the pointer's offset into the window when it was taken
};

}  // namespace x11
