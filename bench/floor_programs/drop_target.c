/* The least a client costs to do what moxel must do at a drop, with no toolkit: on each
 * MOXEL_FLOOR_CHANGE message to its window "floor-drop", one 32 x 32 ARGB image of the message's
 * colour becomes a RENDER picture, and as many cursors as the message asks for (1 or 5) are made
 * from it, each named and changed by name, as moxel names its arrows; the first is also set on
 * the root; then a flush. The cursors of the change before are freed after, as moxel frees its
 * generation before. Everything was prepared on the connection beforehand, so that a change makes
 * no round trip. It stays until it is killed; its changes by name outlive it, so it belongs on a
 * server of its own. */
#include <stdint.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrender.h>

enum { kSize = 32, kMostCursors = 5 };
/* moxel's arrow names, in its order. */
static const char* const kNames[kMostCursors] = {"left_ptr", "default", "top_left_arrow",
                                                 "left-arrow", "arrow"};
static uint32_t pixels[kSize * kSize];

int main(void) {
    Display* dpy = XOpenDisplay(NULL);
    int event = 0, error = 0, major = 2, minor = 0;
    if (dpy == NULL || !XFixesQueryExtension(dpy, &event, &error) ||
        !XFixesQueryVersion(dpy, &major, &minor) || major < 2 ||
        !XRenderQueryExtension(dpy, &event, &error))
        return 1;
    const Window root = DefaultRootWindow(dpy);
    XRenderPictFormat* argb = XRenderFindStandardFormat(dpy, PictStandardARGB32);
    if (argb == NULL) return 1;
    const Pixmap scratch = XCreatePixmap(dpy, root, kSize, kSize, 32);
    const GC gc = XCreateGC(dpy, scratch, 0, NULL);
    XFreePixmap(dpy, scratch);
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, DefaultScreen(dpy)), 32, ZPixmap, 0,
                                 (char*)pixels, kSize, kSize, 32, kSize * 4);
    if (image == NULL) return 1;
    const Atom change = XInternAtom(dpy, "MOXEL_FLOOR_CHANGE", False);

    /* Out of the probe's way, in the screen's far corner. */
    const Window window = XCreateSimpleWindow(dpy, root, DisplayWidth(dpy, 0) - 1,
                                              DisplayHeight(dpy, 0) - 1, 1, 1, 0, 0, 0);
    XStoreName(dpy, window, "floor-drop");
    XMapWindow(dpy, window);
    XFlush(dpy);

    Cursor before[kMostCursors];
    int made = 0;
    for (;;) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type != ClientMessage || e.xclient.message_type != change) continue;
        const long asked = e.xclient.data.l[0];
        const int count = asked < 1 ? 1 : asked > kMostCursors ? kMostCursors : (int)asked;
        const uint32_t colour = 0xff000000u | ((uint32_t)e.xclient.data.l[1] & 0xffffffu);
        for (int i = 0; i < kSize * kSize; ++i) pixels[i] = colour;

        const Pixmap pixmap = XCreatePixmap(dpy, root, kSize, kSize, 32);
        XPutImage(dpy, pixmap, gc, image, 0, 0, 0, 0, kSize, kSize);
        const Picture picture = XRenderCreatePicture(dpy, pixmap, argb, 0, NULL);
        XFreePixmap(dpy, pixmap);
        Cursor cursors[kMostCursors];
        for (int i = 0; i < count; ++i) {
            cursors[i] = XRenderCreateCursor(dpy, picture, 0, 0);
            XFixesSetCursorName(dpy, cursors[i], kNames[i]);
            XFixesChangeCursorByName(dpy, cursors[i], kNames[i]);
        }
        XDefineCursor(dpy, root, cursors[0]);
        XFlush(dpy);

        XRenderFreePicture(dpy, picture);
        for (int i = 0; i < made; ++i) XFreeCursor(dpy, before[i]);
        for (int i = 0; i < count; ++i) before[i] = cursors[i];
        made = count;
        XFlush(dpy);
    }
}
