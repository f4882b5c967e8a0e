// Pictures written straight into the window's own pixels (SDL's window
// surface; on X11 shared memory that the server reads), for where a
// renderer would draw on the processor anyway. The picture is scaled by our
// own code; the black around it is painted (by the X server where there is
// one) only when the window's pixels are new, its size or the placement
// changed, or the window was exposed;
// otherwise only the part of the picture that differs from the last one is
// written, and the display is handed only that rectangle.
#include "platform/sdl/window_surface.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/changed_part.h"
#include "platform/common/scale_picture.h"
#include "platform/sdl/error.h"
#include "platform/sdl/screen.h"
#include "platform/sdl/x11.h"

namespace {

// Our pictures are ARGB; these window formats take them as they are, as a
// renderer copies them (RGB888 leaves the alpha byte unused).
bool TakesArgb(const SDL_Surface* surface) {
    return (surface->format->format == SDL_PIXELFORMAT_RGB888 ||
            surface->format->format == SDL_PIXELFORMAT_ARGB8888) &&
           surface->pitch % int(sizeof(uint32_t)) == 0;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b) {
    if (a.w <= 0 || a.h <= 0) {
        return b;
    }
    if (b.w <= 0 || b.h <= 0) {
        return a;
    }
    SDL_Rect both{};
    SDL_UnionRect(&a, &b, &both);
    return both;
}

// Writes the picture's part inside clip through an ARGB buffer converted
// to the window's format.
bool ConvertInto(PlatformScreen* screen, SDL_Surface* surface, const uint32_t* pixels,
                 int32_t width, int32_t height, const PixelRect& place, const PixelRect& clip,
                 bool sharp) {
    screen->converted.resize(size_t(clip.width) * size_t(clip.height));
    const PixelRect shifted{place.x - clip.x, place.y - clip.y, place.width, place.height};
    ScalePicture(pixels, width, height, shifted,
                 PixelTarget{screen->converted.data(), clip.width, clip.height, clip.width}, sharp);
    auto* target = static_cast<uint8_t*>(surface->pixels) +
                   size_t(clip.y) * size_t(surface->pitch) +
                   size_t(clip.x) * surface->format->BytesPerPixel;
    return SDL_ConvertPixels(clip.width, clip.height, SDL_PIXELFORMAT_ARGB8888,
                             screen->converted.data(), clip.width * int(sizeof(uint32_t)),
                             surface->format->format, target, surface->pitch) == 0;
}

// Writes the picture placed at place into the window's pixels, only inside
// region (a part of the window).
bool WriteRegion(PlatformScreen* screen, SDL_Surface* surface, const uint32_t* pixels,
                 int32_t width, int32_t height, const PixelRect& place, const PixelRect& region,
                 bool sharp) {
    if (region.width <= 0 || region.height <= 0) {
        return true;
    }
    if (!TakesArgb(surface)) {
        return ConvertInto(screen, surface, pixels, width, height, place, region, sharp);
    }
    const int32_t pitch = surface->pitch / int32_t(sizeof(uint32_t));
    auto* origin = static_cast<uint32_t*>(surface->pixels) + size_t(region.y) * size_t(pitch) +
                   size_t(region.x);
    const PixelRect shifted{place.x - region.x, place.y - region.y, place.width, place.height};
    ScalePicture(pixels, width, height, shifted,
                 PixelTarget{origin, region.width, region.height, pitch}, sharp);
    return true;
}

}  // namespace

bool StartWindowSurface(PlatformScreen* screen, std::string* error) {
    // SDL's own pixels, not a texture of a renderer behind them.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_GetWindowSurface(screen->window) == nullptr) {
        SetError(error, "the window's pixels cannot be drawn into");
        return false;
    }
    screen->onSurface = true;
    screen->repaintAll = true;
    return true;
}

void RepaintWholeSurface(PlatformScreen* screen) {
    screen->repaintAll = true;
}

void NoteWindowEvent(PlatformScreen* screen, uint8_t windowEvent) {
    if (screen == nullptr || !screen->onSurface) {
        return;
    }
    switch (windowEvent) {
        // What the window showed may be gone, or its pixels are new.
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESIZED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            screen->repaintAll = true;
            break;
        default:
            break;
    }
}

bool SurfaceOutputSize(PlatformScreen* screen, int* width, int* height) {
    // The size the window's pixels are made at, without making them: a
    // window too large to draw gets none.
    SDL_GetWindowSizeInPixels(screen->window, width, height);
    return *width > 0 && *height > 0;
}

bool SurfaceDrawPicture(PlatformScreen* screen, const PlatformPicture& picture,
                        const PixelRect& place) {
    const uint32_t* pixels = picture.pixels;
    const int32_t width = picture.width;
    const int32_t height = picture.height;
    SDL_Surface* surface = SDL_GetWindowSurface(screen->window);
    if (surface == nullptr) {
        return false;
    }
    const bool whole = screen->repaintAll || surface != screen->surface ||
                       surface->pixels != screen->surfacePixels ||
                       surface->w != screen->surfaceWidth || surface->h != screen->surfaceHeight ||
                       !(place == screen->surfacePlace);
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return false;
    }
    PixelRect region = ClipToTarget(place, surface->w, surface->h);
    const SDL_Rect picturePart{region.x, region.y, region.width, region.height};
    // The black around the picture: the X server paints it into the window
    // itself, so that of a large window only the picture is written and
    // handed over (at 3840x2160, 15 of its 33 MB are black); elsewhere it
    // is written into the pixels here.
    bool blackOnServer = false;
    if (whole) {
        // The very pixel value these pixels would hold, so the server's
        // black is theirs.
        const uint32_t black = SDL_MapRGB(surface->format, 0, 0, 0);
        const uint32_t shown =
            surface->format->Rmask | surface->format->Gmask | surface->format->Bmask;
        blackOnServer = X11PaintAround(screen->window, picturePart, black & shown);
        if (!blackOnServer) {
            SDL_FillRect(surface, nullptr, black);
        }
    }
    // Kept current on every draw, so that the next one knows what changed.
    const PixelRect changed = TakeChangedPart(&screen->shownPicture, pixels, width, height);
    const int32_t scale = WholeScaleOf(place, width, height);
    if (!whole && scale > 0) {
        // Outside the part that changed the window holds the last picture.
        region = ClipToTarget(PixelRect{place.x + changed.x * scale, place.y + changed.y * scale,
                                        changed.width * scale, changed.height * scale},
                              surface->w, surface->h);
    }
    const bool drawn = WriteRegion(screen, surface, pixels, width, height, place, region,
                                   picture.scaling == PICTURE_SCALE_SHARP);
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    screen->surface = surface;
    screen->surfacePixels = surface->pixels;
    screen->surfaceWidth = surface->w;
    screen->surfaceHeight = surface->h;
    screen->surfacePlace = place;
    screen->repaintAll = !drawn;
    if (whole) {
        screen->blackOnServer = blackOnServer;
    }
    const SDL_Rect written = whole && !blackOnServer
                                 ? SDL_Rect{0, 0, surface->w, surface->h}
                                 : SDL_Rect{region.x, region.y, region.width, region.height};
    screen->surfaceChanged = Union(screen->surfaceChanged, written);
    return drawn;
}

void SurfacePresent(PlatformScreen* screen) {
    // A frame that changed nothing hands over no rectangle; the display
    // still answers, as for any other frame.
    const SDL_Rect changed = screen->surfaceChanged;
    const int count = changed.w > 0 && changed.h > 0 ? 1 : 0;
    screen->surfaceChanged = SDL_Rect{};
    if (SDL_UpdateWindowSurfaceRects(screen->window, &changed, count) != 0) {
        // The window's pixels were made anew in between: all again.
        screen->repaintAll = true;
    }
}

bool SurfaceRead(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                 int32_t* height) {
    SDL_Surface* surface = SDL_GetWindowSurface(screen->window);
    if (surface == nullptr || (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0)) {
        return false;
    }
    pixels->assign(size_t(surface->w) * size_t(surface->h), 0);
    *width = surface->w;
    *height = surface->h;
    const bool read = SDL_ConvertPixels(surface->w, surface->h, surface->format->format,
                                        surface->pixels, surface->pitch, SDL_PIXELFORMAT_ARGB8888,
                                        pixels->data(), surface->w * int(sizeof(uint32_t))) == 0;
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (read && screen->blackOnServer) {
        // Around the picture the window shows the server's black, whatever
        // these pixels still hold.
        const PixelRect kept = ClipToTarget(screen->surfacePlace, surface->w, surface->h);
        for (int32_t y = 0; y < surface->h; ++y) {
            for (int32_t x = 0; x < surface->w; ++x) {
                if (x < kept.x || x >= kept.x + kept.width || y < kept.y ||
                    y >= kept.y + kept.height) {
                    (*pixels)[size_t(y) * size_t(surface->w) + size_t(x)] = 0xFF000000u;
                }
            }
        }
    }
    return read;
}
