// The SDL backend's one way to show a picture: placed by PlacePicture,
// uploaded to the screen's texture and copied onto black, or written into
// the window's own pixels where the screen has no renderer.
#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/window_surface.h"

bool DrawPicture(PlatformScreen* screen, const PlatformPicture& picture) {
    if (screen == nullptr || (screen->renderer == nullptr && !screen->onSurface) ||
        picture.pixels == nullptr || !PictureIsDrawable(picture)) {
        return false;
    }
    WatchFullScreen(screen);
    int outputWidth = 0;
    int outputHeight = 0;
    if (OutputTooLarge(screen) || !OutputSize(screen, &outputWidth, &outputHeight)) {
        return false;
    }
    const PixelRect place = PlacePicture(outputWidth, outputHeight, picture.width, picture.height,
                                         picture.shown, picture.scaling);
    screen->placed = place;
    screen->pictureWidth = picture.width;
    screen->pictureHeight = picture.height;
    if (screen->onSurface) {
        return SurfaceDrawPicture(screen, picture, place);
    }
    if (!TextureFor(screen, picture.width, picture.height, nullptr) ||
        SDL_UpdateTexture(screen->texture, nullptr, picture.pixels,
                          picture.width * int(sizeof(uint32_t))) != 0) {
        return false;
    }
    if (picture.scaling == PICTURE_SCALE_SHARP &&
        SharpPrescale(place, picture.width, picture.height) * picture.width != place.width) {
        return DrawSharpPicture(screen, place);
    }
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer);
    return SDL_RenderCopy(screen->renderer, screen->texture, nullptr, &target) == 0;
}
