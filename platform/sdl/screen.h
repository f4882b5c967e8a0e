// The SDL backend's screen record and what its files share of it. Included
// only by platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/common/changed_part.h"
#include "platform/platform.h"

struct PlatformScreen {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // Receives each picture drawn: made by CreateScreen, again at another
    // size, and after it was lost.
    SDL_Texture* texture = nullptr;
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    // Where DrawPicture drew the last picture, and its size: for the
    // pointer's position on it.
    PixelRect placed;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    // The picture at a whole scale, for a sharp scaling's smooth step
    // (platform/sdl/sharp_picture.cpp); made when first needed.
    SDL_Texture* prescaled = nullptr;
    int32_t prescaledWidth = 0;
    int32_t prescaledHeight = 0;
    bool pacedByVsync = false;
    // While > 0, the frames left in which a full-screen request is checked
    // against the window's real size; the misses in a row so far.
    int32_t fullScreenWatch = 0;
    int32_t fullScreenMisses = 0;
    // The game's window, made to cover its display: whether a window
    // manager ran at the last look, and the frames until the next look.
    bool coversDisplay = false;
    bool windowManager = false;
    int32_t windowManagerLook = 0;
    // Where a renderer would draw on the processor: no renderer, the
    // pictures go straight into the window's own pixels
    // (platform/sdl/window_surface.cpp). What was drawn into last, to tell
    // new pixels or a new placement; the rectangle the next present hands
    // over; the whole window again at the next draw; whether the black
    // around the picture is the X server's, not in these pixels; the last
    // picture.
    bool onSurface = false;
    SDL_Surface* surface = nullptr;
    void* surfacePixels = nullptr;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    PixelRect surfacePlace{};
    SDL_Rect surfaceChanged{};
    bool repaintAll = false;
    bool blackOnServer = false;
    KeptPicture shownPicture;
    std::vector<uint32_t> converted;  // for windows whose pixels are not 32-bit RGB
};

// The screen's texture at width by height (platform/sdl/screen.cpp): kept
// while the size holds, made again when it changes or after it was dropped.
bool TextureFor(PlatformScreen* screen, int32_t width, int32_t height, std::string* error);

// The output's size in pixels: the renderer's, or that of the window's own
// pixels; false when SDL cannot say.
bool OutputSize(PlatformScreen* screen, int* width, int* height);

// The largest output drawn: the renderer's largest texture each way, and at
// most LARGEST_OUTPUT (the software renderer names no limit; beyond some
// 32000 pixels square X11's own requests fail and abort the program).
constexpr int LARGEST_OUTPUT = 16384;
void LargestOutput(PlatformScreen* screen, int* width, int* height);

// True, and the window sized back to the largest output, when the output is
// larger than that: then nothing is drawn or shown until it fits.
bool OutputTooLarge(PlatformScreen* screen);

// --- full screen (platform/sdl/full_screen.cpp) ------------------------------

// Called by CreateScreen for the game's window: the window made to cover its
// display, by a full-screen request to the window manager or, where none
// runs, moved and sized to the display's bounds.
bool CoverDisplay(PlatformScreen* screen, std::string* error);

// Called by DrawPicture before each picture is placed: while a full-screen
// request is watched, a request the window manager ignores is withdrawn and
// the window covers the display itself. And twice a second the game's
// window looks whether a window manager ended or came, and covers the
// display again as CoverDisplay would now.
void WatchFullScreen(PlatformScreen* screen);

// --- sharp scaling (platform/sdl/sharp_picture.cpp) --------------------------

// Called by DrawPicture for a PICTURE_SCALE_SHARP picture that does not land
// at a whole scale, once the picture is in the screen's texture: clears the
// output to black and draws the texture into place, through a whole-scale
// copy made with nearest sampling and smoothed down from there. Where the
// renderer cannot draw into a texture, or the copy would be larger than it
// allows, the texture itself is smoothed to place.
bool DrawSharpPicture(PlatformScreen* screen, const PixelRect& place);

// Lets go of the whole-scale copy (when the renderer goes, or its targets
// were lost).
void DropPrescaled(PlatformScreen* screen);
