// The SDL backend's window record. Included only by platform/sdl/*.cpp and
// the SDL backend's tests.
#pragma once

#include <SDL.h>

struct PlatformWindow {
    SDL_Window* window = nullptr;
    bool windowed = false;  // the lab's window: CreateScreen leaves it as it is
};
