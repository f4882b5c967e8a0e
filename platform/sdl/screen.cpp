// The SDL backend's screen: full screen, a renderer and the texture that
// receives each finished frame.
#include "platform/platform.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/placement.h"
#include "platform/sdl/sdl_objects.h"

void SetError(std::string* error, const std::string& what) {
    if (error != nullptr) {
        *error = what + ": " + SDL_GetError();
    }
}

namespace {

bool DisplayRefreshIs60(SDL_Window* window) {
    SDL_DisplayMode mode{};
    int index = SDL_GetWindowDisplayIndex(window);
    if (index < 0 || SDL_GetCurrentDisplayMode(index, &mode) != 0) {
        return false;
    }
    // 59 is how some drivers round 59.94 Hz; close enough to one step a frame.
    return mode.refresh_rate == 60 || mode.refresh_rate == 59;
}

bool MakeRenderer(PlatformScreen* screen, std::string* error) {
    screen->renderer = SDL_CreateRenderer(screen->window, -1,
                                          SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (screen->renderer == nullptr) {
        std::string first = SDL_GetError();
        // Without PRESENTVSYNC: SDL would only simulate vsync by sleeping, and
        // the frame loop paces a software renderer itself.
        screen->renderer = SDL_CreateRenderer(screen->window, -1, SDL_RENDERER_SOFTWARE);
        if (screen->renderer == nullptr) {
            if (error != nullptr) {
                *error = "no renderer could be created (accelerated: " + first +
                         "; software: " + SDL_GetError() + ")";
            }
            return false;
        }
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(screen->renderer, &info);
    screen->pacedByVsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 &&
                           std::strcmp(info.name, "software") != 0 &&
                           DisplayRefreshIs60(screen->window);
    if (!screen->pacedByVsync && (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0) {
        // The frame pacer sets the pace; a vsync of another rate (or Mesa's
        // throttling under Xvfb) would only beat against it.
        SDL_RenderSetVSync(screen->renderer, 0);
    }
    return true;
}

// The screen's texture at width by height: kept while the size holds, made
// again when it changes or after it was dropped.
bool TextureFor(PlatformScreen* screen, int32_t width, int32_t height, std::string* error) {
    if (screen->texture != nullptr && screen->textureWidth == width &&
        screen->textureHeight == height) {
        return true;
    }
    if (screen->texture != nullptr) {
        SDL_DestroyTexture(screen->texture);
    }
    screen->texture = SDL_CreateTexture(screen->renderer, SDL_PIXELFORMAT_ARGB8888,
                                        SDL_TEXTUREACCESS_STREAMING, width, height);
    screen->textureWidth = width;
    screen->textureHeight = height;
    if (screen->texture == nullptr) {
        SetError(error, "the screen texture could not be created");
        return false;
    }
    SDL_SetTextureScaleMode(screen->texture, SDL_ScaleModeNearest);
    // The picture's alpha is not part of it.
    SDL_SetTextureBlendMode(screen->texture, SDL_BLENDMODE_NONE);
    return true;
}

void DropTexture(PlatformScreen* screen) {
    if (screen->texture != nullptr) {
        SDL_DestroyTexture(screen->texture);
        screen->texture = nullptr;
    }
}

void DropRenderer(PlatformScreen* screen) {
    DropTexture(screen);
    if (screen->renderer != nullptr) {
        SDL_DestroyRenderer(screen->renderer);
        screen->renderer = nullptr;
    }
}

// A full-screen request must show within the first two seconds of frames;
// a window whose real size differs from the one SDL believes for half a
// second in a row was refused (a window manager that ignores the request),
// not granted late.
constexpr int32_t FULL_SCREEN_WATCH_FRAMES = 120;
constexpr int32_t FULL_SCREEN_PATIENCE_FRAMES = 30;

// The window moved and sized to the bounds of its display.
bool PlaceOverDisplay(SDL_Window* window, std::string* error) {
    SDL_Rect bounds{};
    int index = SDL_GetWindowDisplayIndex(window);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &bounds) != 0) {
        SetError(error, "the size of the display is unknown");
        return false;
    }
    SDL_SetWindowSize(window, bounds.w, bounds.h);
    SDL_SetWindowPosition(window, bounds.x, bounds.y);
    return true;
}

// Full screen is the window manager's to grant. Without one nobody would:
// the window would stay 512 by 448 while SDL drew as if it covered the
// screen. Then the window is made to cover the display itself.
bool CoverDisplay(PlatformScreen* screen, std::string* error) {
    if (X11WithoutWindowManager(screen->window)) {
        return PlaceOverDisplay(screen->window, error);
    }
    if (SDL_SetWindowFullscreen(screen->window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
        SetError(error, "the window could not be switched to full screen");
        return false;
    }
    screen->fullScreenWatch = FULL_SCREEN_WATCH_FRAMES;
    return true;
}

// Called before each frame is placed, while the full-screen request is
// watched. SDL takes the request as granted at once; if the window manager
// ignores it, the window keeps its own size, SDL never hears otherwise and
// the picture would be placed for a screen the window does not cover. Then
// the request is withdrawn and the window covers the display itself.
void WatchFullScreen(PlatformScreen* screen) {
    if (screen->fullScreenWatch <= 0) {
        return;
    }
    --screen->fullScreenWatch;
    int realWidth = 0;
    int realHeight = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(screen->window, &width, &height);
    if (!X11WindowSize(screen->window, &realWidth, &realHeight) ||
        (realWidth == width && realHeight == height)) {
        screen->fullScreenMisses = 0;
        return;
    }
    if (++screen->fullScreenMisses < FULL_SCREEN_PATIENCE_FRAMES) {
        return;
    }
    screen->fullScreenWatch = 0;
    SDL_SetWindowFullscreen(screen->window, 0);
    PlaceOverDisplay(screen->window, nullptr);
}

}  // namespace

PlatformScreen* CreateScreen(PlatformWindow* window, std::string* error) {
    if (window == nullptr || window->window == nullptr) {
        if (error != nullptr) {
            *error = "the screen needs a window, and there is none";
        }
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    auto* screen = new PlatformScreen{};
    screen->window = window->window;
    // The renderer first: an OpenGL one makes SDL create the X window anew,
    // which would forget a position set before. The lab's window stays as
    // it is.
    if (!MakeRenderer(screen, error) ||
        !TextureFor(screen, PLATFORM_FRAME_WIDTH, PLATFORM_FRAME_HEIGHT, error) ||
        (!window->windowed && !CoverDisplay(screen, error))) {
        DestroyScreen(screen);
        return nullptr;
    }
    return screen;
}

void DestroyScreen(PlatformScreen* screen) {
    if (screen != nullptr) {
        DropRenderer(screen);
        delete screen;
    }
}

bool ScreenPacedByVsync(const PlatformScreen* screen) {
    return screen != nullptr && screen->pacedByVsync;
}

void StopRelyingOnVsync(PlatformScreen* screen) {
    if (screen != nullptr && screen->renderer != nullptr) {
        screen->pacedByVsync = false;
        SDL_RenderSetVSync(screen->renderer, 0);
    }
}

std::string ScreenRendererName(const PlatformScreen* screen) {
    SDL_RendererInfo info{};
    if (screen == nullptr || screen->renderer == nullptr ||
        SDL_GetRendererInfo(screen->renderer, &info) != 0) {
        return "";
    }
    return info.name;
}

bool OutputSize(PlatformScreen* screen, int* width, int* height) {
    return SDL_GetRendererOutputSize(screen->renderer, width, height) == 0;
}

bool DrawPlaced(PlatformScreen* screen, const uint32_t* pixels, int32_t width, int32_t height,
                const ScreenPlacement& place) {
    if (!TextureFor(screen, width, height, nullptr) ||
        SDL_UpdateTexture(screen->texture, nullptr, pixels, width * int(sizeof(uint32_t))) != 0) {
        return false;
    }
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    SDL_SetRenderDrawColor(screen->renderer, 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer);
    return SDL_RenderCopy(screen->renderer, screen->texture, nullptr, &target) == 0;
}

bool DrawBackBuffer(PlatformScreen* screen, const uint32_t* backBuffer) {
    if (screen == nullptr || screen->renderer == nullptr || backBuffer == nullptr) {
        return false;
    }
    WatchFullScreen(screen);
    int outputWidth = 0;
    int outputHeight = 0;
    return OutputSize(screen, &outputWidth, &outputHeight) &&
           DrawPlaced(screen, backBuffer, PLATFORM_FRAME_WIDTH, PLATFORM_FRAME_HEIGHT,
                      PlaceBackBuffer(outputWidth, outputHeight));
}

void PresentScreen(PlatformScreen* screen) {
    if (screen != nullptr && screen->renderer != nullptr) {
        SDL_RenderPresent(screen->renderer);
    }
}

bool RecoverScreen(PlatformScreen* screen, bool deviceReset, std::string* error) {
    if (screen == nullptr) {
        return false;
    }
    if (deviceReset || screen->renderer == nullptr) {
        DropRenderer(screen);
        if (!MakeRenderer(screen, error)) {
            return false;
        }
    } else {
        DropTexture(screen);
    }
    return TextureFor(screen, screen->textureWidth, screen->textureHeight, error);
}

bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height) {
    int w = 0;
    int h = 0;
    if (screen == nullptr || screen->renderer == nullptr ||
        SDL_GetRendererOutputSize(screen->renderer, &w, &h) != 0) {
        return false;
    }
    pixels->assign(size_t(w) * size_t(h), 0);
    *width = w;
    *height = h;
    return SDL_RenderReadPixels(screen->renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels->data(),
                                w * int(sizeof(uint32_t))) == 0;
}
