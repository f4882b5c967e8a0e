#include "tests/e2e/x_screen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

::Display* display = nullptr;

}  // namespace

bool XScreenOpen(int width, int height, std::string* error) {
    display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = "cannot open the X display";
        return false;
    }
    if (DisplayWidth(display, DefaultScreen(display)) < width ||
        DisplayHeight(display, DefaultScreen(display)) < height) {
        *error = "the X screen is smaller than a frame";
        return false;
    }
    return true;
}

bool XScreenShows(const uint32_t* picture, int width, int height) {
    XImage* image = XGetImage(display, DefaultRootWindow(display), 0, 0, unsigned(width),
                              unsigned(height), AllPlanes, ZPixmap);
    if (image == nullptr) {
        return false;
    }
    bool same = true;
    for (int y = 0; same && y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if ((XGetPixel(image, x, y) & 0xFFFFFF) != (picture[y * width + x] & 0xFFFFFF)) {
                same = false;
                break;
            }
        }
    }
    XDestroyImage(image);
    return same;
}
