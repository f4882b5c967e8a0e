// What the opaque platform records hold. Included only by platform/*.cpp.
#pragma once

#include <SDL.h>

struct PlatformWindow {
    SDL_Window* window = nullptr;
};

struct PlatformScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // receives the finished back buffer
    bool pacedByVsync = false;
};
