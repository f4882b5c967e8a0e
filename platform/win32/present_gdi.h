// The Windows backend's GDI presenter (platform/win32/present_gdi.cpp): the
// picture painted into the window's own pixels by StretchDIBits. What
// KESTREL_PRESENT=surface asks for, and what is used when it is unset and
// Direct3D 9 cannot be had. Included only by platform/win32/*.cpp.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/screen.h"

// Makes the window cover the desktop (not the lab's) and takes its client
// area as the output. GDI is always there: it cannot fail.
void StartGdi(PlatformScreen* screen);

// Paints the last picture (screen->drawnPixels at screen->drawnPlace) and
// the black around it, into the window.
void PresentGdi(PlatformScreen* screen);

// The same on WM_PAINT, between BeginPaint and EndPaint.
void RepaintGdi(PlatformScreen* screen);

// What PresentGdi paints, painted into a bitmap of the output's size and
// copied, ARGB, into pixels already of that size.
bool ReadGdi(PlatformScreen* screen, std::vector<uint32_t>* pixels);
