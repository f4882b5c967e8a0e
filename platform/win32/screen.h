// The Windows backend's screen record. Included only by platform/win32/.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/platform.h"
#include "platform/win32/window.h"

struct IDirect3D9;
struct IDirect3DDevice9;
struct IDirect3DSurface9;

// What shows the pictures: Direct3D 9 (platform/win32/present_d3d9.cpp) or
// GDI (platform/win32/present_gdi.cpp), chosen by
// platform/win32/present_way.cpp.
enum class Presenter { DIRECT3D9, GDI };

// The largest output either way draws: a window's client area beyond it is
// sized back to it, and nothing is drawn until it fits.
constexpr int32_t LARGEST_OUTPUT = 16384;

// Around the picture; and the alpha of every pixel read back.
constexpr uint32_t BLACK = 0xFF000000u;

struct PlatformScreen {
    PlatformWindow* window = nullptr;
    Presenter presenter = Presenter::GDI;
    // Direct3D 9: the object, the device, and the surface each picture is
    // copied into before it is stretched onto the back buffer.
    IDirect3D9* direct3D = nullptr;
    IDirect3DDevice9* device = nullptr;
    IDirect3DSurface9* pictureSurface = nullptr;
    int32_t surfaceWidth = 0;
    int32_t surfaceHeight = 0;
    bool exclusive = false;    // full screen at the picture's size
    uint32_t refreshRate = 0;  // of that mode
    bool deviceLost = false;   // waiting until the device can be reset
    bool pacedByVsync = false;
    int32_t outputWidth = 0;  // the back buffer (Direct3D) or client area (GDI)
    int32_t outputHeight = 0;
    // The last picture as it was drawn: GDI shows it again on every paint.
    std::vector<uint32_t> pixels;
    int32_t pictureWidth = 0;
    int32_t pictureHeight = 0;
    PixelRect place{};
    // What reaches the output: the picture itself, or (PICTURE_SCALE_SHARP
    // at a size that is no whole scale) the picture already scaled by
    // ScalePicture into the output's size, placed at the output's origin.
    const uint32_t* drawnPixels = nullptr;
    int32_t drawnWidth = 0;
    int32_t drawnHeight = 0;
    PixelRect drawnPlace{};
    std::vector<uint32_t> scaled;
};

// The window's client size at this moment becomes the output's; with
// Direct3D in a window, the back buffer is made again at a new size. False
// while the client area is larger than LARGEST_OUTPUT (the window is sized
// back to it).
bool FollowWindowSize(PlatformScreen* screen);

// Called on WM_PAINT: GDI shows the last picture again.
void RepaintScreen(PlatformScreen* screen);
