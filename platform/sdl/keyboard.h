// The SDL backend's keyboard (platform/sdl/keyboard.cpp). Included only by
// platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>

// The SDL scancode a virtual key is read from, SDL_SCANCODE_UNKNOWN for a
// code the controller does not use or a letter the layout cannot type.
SDL_Scancode KeyScancode(int32_t virtualKey);
