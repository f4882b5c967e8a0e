// The SDL backend's screen: either a renderer and the texture that receives
// each picture, or, where a renderer would draw on the processor, the
// window's own pixels (platform/sdl/window_surface.cpp); their pacing,
// presenting and recovery.
#include "platform/sdl/screen.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/platform.h"
#include "platform/sdl/error.h"
#include "platform/sdl/present_way.h"
#include "platform/sdl/window.h"
#include "platform/sdl/window_surface.h"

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

void DropTexture(PlatformScreen* screen) {
    DropPrescaled(screen);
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

// A renderer where a GPU draws, the window's own pixels where drawing would
// be done on the processor anyway: an X server without a way to a GPU is
// known so before any OpenGL is loaded; otherwise the renderer is made and
// asked, and dropped when it is a software one. KESTREL_PRESENT forces
// either way.
bool ChoosePresenter(PlatformScreen* screen, PresentWay way, int32_t pictureWidth,
                     int32_t pictureHeight, std::string* error) {
    if (way == PresentWay::Surface) {
        return StartWindowSurface(screen, error);
    }
    if (way == PresentWay::Automatic && X11OffersNoGpu(screen->window) &&
        StartWindowSurface(screen, nullptr)) {
        return true;
    }
    // The renderer first: an OpenGL one makes SDL create the X window anew,
    // which would forget a position set before.
    if (!MakeRenderer(screen, error)) {
        return false;
    }
    if (way == PresentWay::Automatic && RendererRunsInSoftware(screen->renderer)) {
        DropRenderer(screen);
        screen->pacedByVsync = false;
        if (StartWindowSurface(screen, nullptr)) {
            return true;
        }
        // Then the software renderer it is, as before.
        if (!MakeRenderer(screen, error)) {
            return false;
        }
    }
    return TextureFor(screen, pictureWidth, pictureHeight, error);
}

}  // namespace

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

PlatformScreen* CreateScreen(PlatformWindow* window, int32_t pictureWidth, int32_t pictureHeight,
                             std::string* error) {
    if (window == nullptr || window->window == nullptr) {
        if (error != nullptr) {
            *error = "the screen needs a window, and there is none";
        }
        return nullptr;
    }
    PresentWay way = PresentWay::Automatic;
    if (!PresentWayAsked(&way, error)) {
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    auto* screen = new PlatformScreen{};
    screen->window = window->window;
    // The lab's window stays as it is.
    if (!ChoosePresenter(screen, way, pictureWidth, pictureHeight, error) ||
        (!window->windowed && !CoverDisplay(screen, error))) {
        DestroyScreen(screen);
        return nullptr;
    }
    if (window->windowed) {
        // A window manager keeps the lab's window within what can be drawn;
        // without one OutputTooLarge sizes it back.
        int largestWidth = 0;
        int largestHeight = 0;
        LargestOutput(screen, &largestWidth, &largestHeight);
        SDL_SetWindowMaximumSize(screen->window, largestWidth, largestHeight);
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
    if (screen != nullptr && screen->onSurface) {
        return "window surface";
    }
    SDL_RendererInfo info{};
    if (screen == nullptr || screen->renderer == nullptr ||
        SDL_GetRendererInfo(screen->renderer, &info) != 0) {
        return "";
    }
    return info.name;
}

bool OutputSize(PlatformScreen* screen, int* width, int* height) {
    if (screen->onSurface) {
        return SurfaceOutputSize(screen, width, height);
    }
    return SDL_GetRendererOutputSize(screen->renderer, width, height) == 0;
}

void LargestOutput(PlatformScreen* screen, int* width, int* height) {
    SDL_RendererInfo info{};
    if (screen->renderer == nullptr || SDL_GetRendererInfo(screen->renderer, &info) != 0) {
        info = SDL_RendererInfo{};
    }
    *width = std::min(info.max_texture_width > 0 ? info.max_texture_width : LARGEST_OUTPUT,
                      LARGEST_OUTPUT);
    *height = std::min(info.max_texture_height > 0 ? info.max_texture_height : LARGEST_OUTPUT,
                       LARGEST_OUTPUT);
}

bool OutputTooLarge(PlatformScreen* screen) {
    int width = 0;
    int height = 0;
    int largestWidth = 0;
    int largestHeight = 0;
    LargestOutput(screen, &largestWidth, &largestHeight);
    if (!OutputSize(screen, &width, &height) ||
        (width <= largestWidth && height <= largestHeight)) {
        return false;
    }
    SDL_SetWindowSize(screen->window, std::min(width, largestWidth),
                      std::min(height, largestHeight));
    return true;
}

bool ScreenOutputSize(PlatformScreen* screen, int32_t* width, int32_t* height) {
    int w = 0;
    int h = 0;
    if (screen == nullptr || (screen->renderer == nullptr && !screen->onSurface) ||
        !OutputSize(screen, &w, &h)) {
        return false;
    }
    *width = w;
    *height = h;
    return true;
}

void PresentScreen(PlatformScreen* screen) {
    // Nothing is shown from an output larger than can be drawn: the window
    // has just been sized back.
    if (screen == nullptr || OutputTooLarge(screen)) {
        return;
    }
    if (screen->onSurface) {
        SurfacePresent(screen);
    } else if (screen->renderer != nullptr) {
        SDL_RenderPresent(screen->renderer);
    }
}

bool RecoverScreen(PlatformScreen* screen, bool deviceReset, std::string* error) {
    if (screen == nullptr) {
        return false;
    }
    if (screen->onSurface) {
        RepaintWholeSurface(screen);
        return true;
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
    if (screen != nullptr && screen->onSurface) {
        return SurfaceRead(screen, pixels, width, height);
    }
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
