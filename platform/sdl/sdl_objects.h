// The SDL backend's own records and helpers. Included only by
// platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/placement.h"

struct PlatformWindow {
    SDL_Window* window = nullptr;
    bool windowed = false;  // the lab's window: CreateScreen leaves it as it is
};

struct PlatformScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Receives each finished picture: the game's back buffer, or the lab's
    // canvas; made again at another size, or after it was lost.
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    bool pacedByVsync = false;
    // While > 0, the frames left in which a full-screen request is checked
    // against the window's real size; the misses in a row so far.
    int32_t fullScreenWatch = 0;
    int32_t fullScreenMisses = 0;
};

// *error, where asked for, becomes what failed and SDL's reason.
void SetError(std::string* error, const std::string& what);

// Uploads a width by height ARGB picture to the screen's texture (made at
// that size first where it is not) and draws it on black at place, for the
// next PresentScreen.
bool DrawPlaced(PlatformScreen* screen, const uint32_t* pixels, int32_t width, int32_t height,
                const ScreenPlacement& place);

// The renderer's output size in pixels; false when SDL cannot say.
bool OutputSize(PlatformScreen* screen, int* width, int* height);

// The SDL scancode a virtual key is read from, SDL_SCANCODE_UNKNOWN for a
// code the controller does not use or a letter the layout cannot type.
SDL_Scancode KeyScancode(int32_t virtualKey);

// --- X11 (platform/sdl/x11.cpp) --------------------------------------------

// True when the window is on an X server that has no window manager, so that
// nobody would honour a full-screen request. False on other video drivers.
bool X11WithoutWindowManager(SDL_Window* window);

// The window's real size on the X server, which is not always the one SDL
// believes. False on other video drivers.
bool X11WindowSize(SDL_Window* window, int* width, int* height);

// Called by StartVideo once SDL runs on X11: from then on a broken
// connection to the X server ends the program with exit code 1 and one
// "kestrel:" line saying so, instead of Xlib's own message.
void X11ReportLostDisplay();
