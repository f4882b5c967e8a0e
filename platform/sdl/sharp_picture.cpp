// The SDL backend's sharp scaling: the picture copied at a whole scale with
// nearest sampling into a texture the renderer draws into, then that copy
// smoothed down to its place, so a pixel's edges blur by one screen pixel
// at most instead of whole rows and columns doubling unevenly.
#include "platform/common/placement.h"
#include "platform/platform.h"
#include "platform/sdl/screen.h"

namespace {

// The whole-scale copy at width by height, kept while that holds.
bool PrescaledFor(PlatformScreen* screen, int32_t width, int32_t height) {
    if (screen->prescaled != nullptr && screen->prescaledWidth == width &&
        screen->prescaledHeight == height) {
        return true;
    }
    DropPrescaled(screen);
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(screen->renderer, &info) != 0 ||
        (info.flags & SDL_RENDERER_TARGETTEXTURE) == 0 ||
        (info.max_texture_width > 0 && width > info.max_texture_width) ||
        (info.max_texture_height > 0 && height > info.max_texture_height)) {
        return false;
    }
    screen->prescaled = SDL_CreateTexture(screen->renderer, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, width, height);
    if (screen->prescaled == nullptr) {
        return false;
    }
    screen->prescaledWidth = width;
    screen->prescaledHeight = height;
    SDL_SetTextureScaleMode(screen->prescaled, SDL_ScaleModeLinear);
    SDL_SetTextureBlendMode(screen->prescaled, SDL_BLENDMODE_NONE);
    return true;
}

// The picture's texture straight to place, smoothed.
bool DrawSmoothed(PlatformScreen* screen, const SDL_Rect& target) {
    SDL_SetTextureScaleMode(screen->texture, SDL_ScaleModeLinear);
    const bool drawn = SDL_RenderCopy(screen->renderer, screen->texture, nullptr, &target) == 0;
    SDL_SetTextureScaleMode(screen->texture, SDL_ScaleModeNearest);
    return drawn;
}

}  // namespace

void DropPrescaled(PlatformScreen* screen) {
    if (screen->prescaled != nullptr) {
        SDL_DestroyTexture(screen->prescaled);
        screen->prescaled = nullptr;
    }
    screen->prescaledWidth = 0;
    screen->prescaledHeight = 0;
}

bool DrawSharpPicture(PlatformScreen* screen, const PixelRect& place) {
    const int32_t scale = SharpPrescale(place, screen->textureWidth, screen->textureHeight);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    bool prescaled = false;
    if (scale > 1 &&
        PrescaledFor(screen, screen->textureWidth * scale, screen->textureHeight * scale) &&
        SDL_SetRenderTarget(screen->renderer, screen->prescaled) == 0) {
        prescaled = SDL_RenderCopy(screen->renderer, screen->texture, nullptr, nullptr) == 0;
        SDL_SetRenderTarget(screen->renderer, nullptr);
    }
    SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer);
    if (prescaled) {
        return SDL_RenderCopy(screen->renderer, screen->prescaled, nullptr, &target) == 0;
    }
    return DrawSmoothed(screen, target);
}
