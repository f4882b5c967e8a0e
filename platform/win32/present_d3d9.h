// The Windows backend's Direct3D 9 presenter (platform/win32/present_d3d9.cpp):
// what KESTREL_PRESENT=renderer asks for, and what is tried first when it
// is unset. Included only by platform/win32/*.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/screen.h"

// True when Direct3D 9's default adapter is one that draws on the
// processor: Microsoft's own (the basic display driver, WARP), by its vendor
// or its description. Wine's adapter names a GPU whatever draws for it.
bool Direct3DAdapterIsSoftware();

// Makes the device: in exclusive full screen at pictureWidth by
// pictureHeight where the display offers that mode (never for the lab),
// otherwise in the window, made to cover the desktop. False with a reason,
// and nothing of Direct3D kept, when there is no Direct3D 9 or no device.
bool StartDirect3D(PlatformScreen* screen, int32_t pictureWidth, int32_t pictureHeight,
                   std::string* reason);

// Releases the picture's surface, the device and the Direct3D object.
void StopDirect3D(PlatformScreen* screen);

// Copies the last picture (screen->drawnPixels) to the back buffer where
// screen->drawnPlace says, on black; resets a lost device first. False when
// the device is still lost or the copy fails.
bool DrawDirect3D(PlatformScreen* screen);

// Shows the back buffer; a device lost meanwhile is noted for the next draw.
void PresentDirect3D(PlatformScreen* screen);

// Resets a lost device (or one whose back buffer must change size); false
// with a reason while the display is still taken or the reset fails.
bool RecoverDirect3D(PlatformScreen* screen, std::string* error);

// The back buffer, ARGB, into pixels already of the output's size.
bool ReadDirect3D(PlatformScreen* screen, std::vector<uint32_t>* pixels);
