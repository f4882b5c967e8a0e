// The SDL backend's pointer presses, drags and releases for a program's
// observer (platform/sdl/pointer_events.cpp). Included only by
// platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

struct PlatformScreen;

// Called by HandleEvents for every event: passes a press, a drag or a
// release of the left mouse button to the observer that ObservePointer set,
// at the pixel of the picture screen drew last.
void ObservePointerEvent(const SDL_Event& event, PlatformScreen* screen);
