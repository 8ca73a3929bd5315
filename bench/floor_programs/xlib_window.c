/* The least an X program costs to show a window: the display opened, one 32 x 32 window titled
 * "floor-xlib" mapped. It stays until it is killed, so that its memory can be read at rest. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>

int main(void) {
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) return 1;
    Window window = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 32, 32, 0,
                                        BlackPixel(dpy, DefaultScreen(dpy)),
                                        WhitePixel(dpy, DefaultScreen(dpy)));
    XStoreName(dpy, window, "floor-xlib");
    XMapWindow(dpy, window);
    XFlush(dpy);
    for (;;) {
        XEvent event;
        XNextEvent(dpy, &event);
    }
}
