// What the SDL backend asks of the X server directly, through the display
// connection SDL opened: whether a window manager runs, the window's real
// size, the black around the picture, and what to do when the connection
// breaks.
#include "platform/sdl/x11.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

// The X display's name, kept for the one line printed when it goes away.
char lostDisplayName[256] = "";

// Xlib calls this when the connection to the server fails (the server died
// or was killed). It must not return, and there is nothing left to release:
// say what happened in our own words and end.
int OnDisplayLost(Display*) {
    char line[400];
    int length = std::snprintf(line, sizeof line, "%s: the connection to the display %s was lost\n",
                               program_invocation_short_name, lostDisplayName);
    if (length > 0) {
        ssize_t ignored = write(STDERR_FILENO, line, size_t(length));
        (void)ignored;
    }
    _exit(1);
}

// SDL's X11 handles of the window; false on other video drivers.
bool X11Handles(SDL_Window* window, SDL_SysWMinfo* info) {
    SDL_VERSION(&info->version);
    return window != nullptr && SDL_GetWindowWMInfo(window, info) &&
           info->subsystem == SDL_SYSWM_X11;
}

}  // namespace

bool X11WithoutWindowManager(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!X11Handles(window, &info)) {
        return false;
    }
    Display* display = info.info.x11.display;
    // A window manager is the one client that selects SubstructureRedirect
    // on the root window; the server keeps the union of every client's mask.
    XWindowAttributes root{};
    if (XGetWindowAttributes(display, DefaultRootWindow(display), &root) == 0) {
        return false;
    }
    return (root.all_event_masks & SubstructureRedirectMask) == 0;
}

bool X11WindowSize(SDL_Window* window, int* width, int* height) {
    SDL_SysWMinfo info;
    if (!X11Handles(window, &info)) {
        return false;
    }
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes) == 0) {
        return false;
    }
    *width = attributes.width;
    *height = attributes.height;
    return true;
}

bool X11PaintAround(SDL_Window* window, const SDL_Rect& keep, uint32_t pixel) {
    SDL_SysWMinfo info;
    if (!X11Handles(window, &info)) {
        return false;
    }
    Display* display = info.info.x11.display;
    const Window target = info.info.x11.window;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, target, &attributes) == 0) {
        return false;
    }
    XSetWindowBackground(display, target, pixel);
    const int width = attributes.width;
    const int height = attributes.height;
    const int left = std::clamp(keep.x, 0, width);
    const int top = std::clamp(keep.y, 0, height);
    const int right = std::clamp(keep.x + keep.w, left, width);
    const int bottom = std::clamp(keep.y + keep.h, top, height);
    // X's rectangles are 16-bit; windows are held far below that.
    const auto at = [](int value) { return static_cast<short>(value); };
    const auto size = [](int value) { return static_cast<unsigned short>(value); };
    const XRectangle bands[] = {
        {0, 0, size(width), size(top)},
        {0, at(bottom), size(width), size(height - bottom)},
        {0, at(top), size(left), size(bottom - top)},
        {at(right), at(top), size(width - right), size(bottom - top)},
    };
    for (const XRectangle& band : bands) {
        // A width or height of 0 would mean "to the window's edge".
        if (band.width > 0 && band.height > 0) {
            XClearArea(display, target, band.x, band.y, band.width, band.height, False);
        }
    }
    return true;
}

void X11ReportLostDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) {
        return;
    }
    const char* name = SDL_getenv("DISPLAY");
    std::snprintf(lostDisplayName, sizeof lostDisplayName, "%s", name != nullptr ? name : "");
    XSetIOErrorHandler(OnDisplayLost);
}
