// The Windows backend's one way to show a picture: kept, placed by
// PlacePicture on the output, and copied there (Direct3D) or painted at
// the present (GDI).
#include "platform/placement.h"
#include "platform/platform.h"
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
                                 picture.height, picture.shown);
    if (screen->presenter == Presenter::DIRECT3D9) {
        return DrawDirect3D(screen);
    }
    return true;
}
