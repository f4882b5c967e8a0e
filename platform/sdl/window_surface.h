// The SDL backend's pictures written straight into the window's own pixels
// (platform/sdl/window_surface.cpp), for where a renderer would draw on the
// processor anyway. Included only by platform/sdl/*.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/sdl/screen.h"

// From now on the screen draws into the window's surface; false with a
// reason when the video driver has none to give.
bool StartWindowSurface(PlatformScreen* screen, std::string* error);

// The next draw writes the whole window and the present hands all of it
// over (after a lost screen).
void RepaintWholeSurface(PlatformScreen* screen);

// Called by HandleEvents for every window event: one that may have cost the
// window what it showed, or given it new pixels, repaints it whole.
void NoteWindowEvent(PlatformScreen* screen, uint8_t windowEvent);

// The size of the window's pixels, as they are or will be made at the next
// draw; false when the window has no size.
bool SurfaceOutputSize(PlatformScreen* screen, int* width, int* height);

// Writes the picture at place (PlacePicture's rectangle for the window's
// pixels) for the next SurfacePresent: the black around it only where
// those pixels are new, their size or the placement changed, or the window
// lost what it showed; otherwise only the part of the picture that differs
// from the last one.
bool SurfaceDrawPicture(PlatformScreen* screen, const PlatformPicture& picture,
                        const PixelRect& place);

// Hands the display the rectangle written since the last present.
void SurfacePresent(PlatformScreen* screen);

// What the window's pixels hold, ARGB.
bool SurfaceRead(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                 int32_t* height);
