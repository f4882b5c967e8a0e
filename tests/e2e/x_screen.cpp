/*
 * Compares the top-left part of the X root window with a picture in memory, over one shared
 * connection that XScreenOpen must have set up before XScreenShows is called.
 */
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
    // XGetImage raises a BadMatch error for an area reaching outside the root window, so a screen
    // that is too small is refused here.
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
    // Xvfb's 24-bit screens hold 32-bit pixels, 0x00RRGGBB in the machine's
    // order: read them in place, XGetPixel is slow for a whole frame.
    const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst &&
                        image->red_mask == 0xFF0000 && image->blue_mask == 0xFF;
    bool same = true;
    for (int y = 0; same && y < height; ++y) {
        // Rows are stepped in bytes, since bytes_per_line may include padding after the last
        // pixel.
        const auto* row =
            reinterpret_cast<const uint32_t*>(image->data + y * image->bytes_per_line);
        for (int x = 0; x < width; ++x) {
            const unsigned long pixel = direct ? row[x] : XGetPixel(image, x, y);
            // The top byte is masked off both sides: 0xFF102030 matches 0x00102030.
            if ((pixel & 0xFFFFFF) != (picture[y * width + x] & 0xFFFFFF)) {
                same = false;
                break;
            }
        }
    }
    // A mismatch also gets here, so the image is freed either way.
    XDestroyImage(image);
    return same;
}
