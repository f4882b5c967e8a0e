// Which way the Windows backend shows its pictures
// (platform/win32/present_way.cpp). Included only by platform/win32/*.cpp
// and the Windows backend's tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win32/screen.h"

// As on the SDL backend: a GPU draws (Renderer: Direct3D 9), or the
// picture is painted into the window's own pixels (Surface: GDI).
enum class PresentWay { Automatic, Renderer, Surface };

// The way KESTREL_PRESENT asks for: "renderer" or "surface"; unset or empty
// leaves the choice to CreateScreen. False with a reason for any other
// value.
bool PresentWayAsked(PresentWay* way, std::string* error);

// The presenters tried for a way, in order: Direct3D 9 then GDI when left
// to us; only the one asked for otherwise.
std::vector<Presenter> PresentersFor(PresentWay way);

// Starts the first of PresentersFor(way) that starts; false with the reason
// the last one gave when none did.
bool ChoosePresenter(PlatformScreen* screen, PresentWay way, int32_t pictureWidth,
                     int32_t pictureHeight, std::string* error);
