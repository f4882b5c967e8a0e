/* A window manager for the real-window tests that claims the EWMH
 * full-screen state and never grants it: it maps windows and honours their
 * own moves and resizes, as the simplest window managers do, and ignores
 * every _NET_WM_STATE request. The game must still cover the screen. It runs
 * until it is killed or its X server goes away. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>

/* A request for a window that has just gone away is no reason to stop. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

int main(void) {
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "refusing-wm: no display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreError);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);

    /* Announce ourselves the EWMH way, full-screen state included, so that
     * clients believe their request will be honoured. */
    Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    Atom supportingCheck = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom supported[] = {XInternAtom(display, "_NET_WM_STATE", False),
                        XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False)};
    XChangeProperty(display, root, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    (unsigned char*)&check, 1);
    XChangeProperty(display, check, supportingCheck, XA_WINDOW, 32, PropModeReplace,
                    (unsigned char*)&check, 1);
    XChangeProperty(display, check, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    (unsigned char*)"refusing-wm", 11);
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, (unsigned char*)supported, 2);
    XFlush(display);

    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            XMapWindow(display, event.xmaprequest.window);
        } else if (event.type == ConfigureRequest) {
            XConfigureRequestEvent* request = &event.xconfigurerequest;
            XWindowChanges changes;
            changes.x = request->x;
            changes.y = request->y;
            changes.width = request->width;
            changes.height = request->height;
            changes.border_width = request->border_width;
            changes.sibling = request->above;
            changes.stack_mode = request->detail;
            XConfigureWindow(display, request->window, (unsigned int)request->value_mask, &changes);
        }
        /* ClientMessage (_NET_WM_STATE and the rest): ignored. */
    }
}
