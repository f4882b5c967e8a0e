// The Windows backend's one way to show a picture: kept, placed by
// PlacePicture on the output, and copied there (Direct3D) or painted at
// the present (GDI); a sharp picture at no whole scale is scaled first.
#include "platform/common/placement.h"
#include "platform/common/scale_picture.h"
#include "platform/platform.h"
#include "platform/win32/present_d3d9.h"
#include "platform/win32/screen.h"

bool DrawPicture(PlatformScreen* screen, const PlatformPicture& picture) {
    if (screen == nullptr || !PictureIsDrawable(picture)) {
        return false;
    }
    screen->pictureWidth = picture.width;
    screen->pictureHeight = picture.height;
    screen->pixels.assign(picture.pixels,
                          picture.pixels + size_t(picture.width) * size_t(picture.height));
    if (!FollowWindowSize(screen)) {
        return false;  // sized back first; drawn once it fits
    }
    screen->place = PlacePicture(screen->outputWidth, screen->outputHeight, picture.width,
                                 picture.height, picture.shown, picture.scaling);
    screen->drawnPixels = screen->pixels.data();
    screen->drawnWidth = picture.width;
    screen->drawnHeight = picture.height;
    screen->drawnPlace = screen->place;
    if (picture.scaling == PICTURE_SCALE_SHARP &&
        WholeScaleOf(screen->place, picture.width, picture.height) == 0) {
        // Neither GDI nor StretchRect blends the way SHARP asks: the picture
        // is scaled here into the output's size and copied one to one.
        screen->scaled.assign(size_t(screen->outputWidth) * size_t(screen->outputHeight), BLACK);
        const PixelTarget target{screen->scaled.data(), screen->outputWidth, screen->outputHeight,
                                 screen->outputWidth};
        ScalePicture(screen->pixels.data(), picture.width, picture.height, screen->place, target,
                     true);
        screen->drawnPixels = screen->scaled.data();
        screen->drawnWidth = screen->outputWidth;
        screen->drawnHeight = screen->outputHeight;
        screen->drawnPlace = PixelRect{0, 0, screen->outputWidth, screen->outputHeight};
    }
    if (screen->presenter == Presenter::DIRECT3D9) {
        return DrawDirect3D(screen);
    }
    return true;
}
