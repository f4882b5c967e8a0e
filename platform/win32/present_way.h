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

// The presenters tried for a way, in order: when left to us, Direct3D 9
// then GDI, or GDI alone where Direct3D 9 would draw on the processor
// anyway (as the SDL backend takes the window's own pixels there); only the
// one asked for otherwise.
std::vector<Presenter> PresentersFor(PresentWay way, bool direct3DInSoftware);

// Whether Direct3D 9 draws on the processor here: under Wine, which draws
// it through OpenGL, when OpenGL's renderer is a software rasteriser (Mesa's
// llvmpipe without a GPU); elsewhere when the adapter is Microsoft's basic
// display driver or WARP.
bool Direct3DDrawsInSoftware();

// Starts the first of PresentersFor(way, Direct3DDrawsInSoftware()) that
// starts (the question asked only when the way is left to us); false with the reason
// the last one gave when none did.
bool ChoosePresenter(PlatformScreen* screen, PresentWay way, int32_t pictureWidth,
                     int32_t pictureHeight, std::string* error);
