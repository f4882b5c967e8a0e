// The SDL backend's key presses and releases for a program's observer
// (platform/sdl/key_events.cpp). Included only by platform/sdl/*.cpp and the
// SDL backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>

// Called by HandleEvents for every event: passes a key's press or release,
// by its code, to the observer that ObserveKeys set.
void ObserveKeyEvent(const SDL_Event& event);

// The contract's code of the key that types this SDL key code; 0 for a key
// that has none.
int32_t KeyCodeOf(SDL_Keycode key);
