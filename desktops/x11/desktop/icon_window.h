// A window on the desktop that looks like a Windows 3.x icon: the icon, its title under it.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_RGB_Image.H>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "keep_above.h"
#include "resources.h"
#include "screen_area.h"
#include "title_font.h"
#include "xdnd_target.h"

namespace x11 {

// What the icon does with what the user does to it.
struct IconActions {
    std::function<void()> click;        // a single click: the system menu
    std::function<void()> doubleClick;  // the platform asks the window to open
    std::function<bool()> takesDrops;
    std::function<bool(std::vector<std::string> files)> drop;  // true when the drop was taken
};

class IconWindow : public Fl_Double_Window {
public:
    IconWindow(const layer::IconResource* icon, std::string title, IconActions actions);
    ~IconWindow() override;

    // Shown without the focus, out of the task bar, at the lower left of the primary monitor's
    // work area as icons were; above the other windows when `above`. The window manager finds all
    // of it on the window from the start. Put back there when the monitors or the work area
    // change, unless the user has moved it and it still lies on a monitor.
    void present(bool above);
    // Kept above the other windows, or no longer: by the window manager where it keeps windows
    // above (_NET_WM_STATE_ABOVE), otherwise by the icon itself, which raises itself whenever
    // another window covers it.
    void setAbove(bool above);
    void setTitle(std::string title);
    // A menu or dialog of ours has closed: the icon, kept above by itself, raises itself again if
    // another window covers it, as that window may have kept it from doing so.
    void ownWindowClosed();
    // Hangs from the pointer by its middle, following it, until a click puts it down there.
    void beginMove();

    // Whether the event that closed the icon's menu was the second click of a double click on
    // the icon; if so, it is taken as that.
    bool menuClosedByDoubleClick();

    int handle(int event) override;
    void draw() override;

private:
    unsigned long doubleClickMs() const;
    bool secondClick(bool releaseToo) const;
    static void OnMapped(void* self);
    static int OnEvent(void* event, void* self);
    bool titleInCoreFont() const;
    TextExtent titleExtent() const;
    void layoutForTitle();
    void hangFrom(int pointerX, int pointerY);
    void mapped();
    void placedByTheWindowManager();
    Rect home() const;
    void goHome();
    void workAreaChanged();

    KeepAbove keepAbove_;
    std::unique_ptr<Fl_RGB_Image> image_;
    std::unique_ptr<CoreTitleFont> titleFont_;
    std::unique_ptr<XdndTarget> dropTarget_;  // while the window is on the screen
    std::string title_;
    IconActions actions_;
    bool pressed_ = false;
    bool dragged_ = false;
    bool moving_ = false;
    bool clicked_ = false;        // a click opened the menu, at clickTime_
    unsigned long pressTime_ = 0;
    unsigned long clickTime_ = 0;
    bool above_ = false;
    bool movedByUser_ = false;
    bool placeChecked_ = false;  // where the window manager put it, once after each placing
    std::optional<Rect> target_;  // where it was last placed
    std::unique_ptr<WorkAreaWatch> workAreaWatch_;  // from its first showing on
    int grabX_ = 0, grabY_ = 0;  // the pointer's offset into the window when it was taken
};

}  // namespace x11
