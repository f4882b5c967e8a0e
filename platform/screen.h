// The screen: the window in full screen at the desktop's own resolution, a
// renderer and the texture that receives each finished 640 by 480 back
// buffer, shown scaled by a whole factor, nearest-neighbour, centred on black.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PlatformWindow;
struct PlatformScreen;

// Where the back buffer lands on an output of the given size.
struct ScreenPlacement {
    int32_t x, y, width, height;
    bool operator==(const ScreenPlacement&) const = default;
};

// The largest whole scale of 640 by 480 that fits, centred; an output smaller
// than 640 by 480 gets the largest fitting scale below 1, aspect kept.
ScreenPlacement PlaceBackBuffer(int32_t outputWidth, int32_t outputHeight);

// Switches the window to full screen and makes the renderer (with vsync; on
// failure once more with SDL's software renderer) and the texture. Null with
// a one-line reason.
PlatformScreen* CreateScreen(PlatformWindow* window, std::string* error);
void DestroyScreen(PlatformScreen* screen);

// True when presenting waits for a real 60 Hz vertical retrace: a renderer
// that has vsync (not SDL's software one) on a display that reports 60 Hz.
// Otherwise the frame loop paces itself.
bool ScreenPacedByVsync(const PlatformScreen* screen);
std::string ScreenRendererName(const PlatformScreen* screen);

// From now on presenting does not wait (vsync off) and the frame loop paces
// itself: for when the vsync proved not to hold.
void StopRelyingOnVsync(PlatformScreen* screen);

// Uploads the back buffer (640 * 480 ARGB) and draws it for the next present.
bool DrawBackBuffer(PlatformScreen* screen, const uint32_t* backBuffer);
void PresentScreen(PlatformScreen* screen);

// After SDL reports reset render targets the texture is made again; after a
// device reset the renderer too. False with a reason when that fails.
bool RecoverScreen(PlatformScreen* screen, bool deviceReset, std::string* error);

// Reads back what DrawBackBuffer drew (before PresentScreen), whole output,
// ARGB. For tests.
bool ReadScreen(PlatformScreen* screen, std::vector<uint32_t>* pixels, int32_t* width,
                int32_t* height);
