// The SDL backend's gamepads (platform/sdl/gamepad.cpp): what its events and
// keyboard hand them. Included only by platform/sdl/*.cpp and the SDL
// backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>

// Called by StartVideo once SDL runs: starts the game-controller subsystem.
// Pads already plugged in arrive as device events. Without it there are
// simply no pads.
void StartGamepads();

// Called by HandleEvents for every event: opens a pad that arrives, closes
// one that leaves.
void ObserveGamepadEvent(const SDL_Event& event);

// Called by the live key reader after the keyboard said no: true when an
// open pad holds the button or stick that stands for this virtual key
// (d-pad and left stick: the arrows; south button: X).
bool GamepadHolds(int32_t virtualKey);

// The number of pads open now, for tests.
int32_t OpenGamepadCount();
