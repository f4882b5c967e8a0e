// The SDL backend's own records and helpers. Included only by
// platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>

struct PlatformWindow {
    SDL_Window* window = nullptr;
    bool windowed = false;  // the lab's window: CreateScreen leaves it as it is
};

struct PlatformScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // receives the finished back buffer
    // The lab's canvas (platform/sdl/lab_window.cpp); it goes with the renderer.
    SDL_Texture* canvasTexture = nullptr;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    bool pacedByVsync = false;
};

// The SDL scancode a virtual key is read from, SDL_SCANCODE_UNKNOWN for a
// code the controller does not use or a letter the layout cannot type.
SDL_Scancode KeyScancode(int32_t virtualKey);
