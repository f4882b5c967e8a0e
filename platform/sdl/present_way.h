// Which way the SDL backend shows its pictures (platform/sdl/present_way.cpp).
// Included only by platform/sdl/*.cpp and the SDL backend's tests.
#pragma once

#include <SDL.h>

#include <string>

enum class PresentWay { Automatic, Renderer, Surface };

// The way KESTREL_PRESENT asks for: "renderer" or "surface"; unset or empty
// leaves the choice to CreateScreen. False with a reason for any other
// value.
bool PresentWayAsked(PresentWay* way, std::string* error);

// True on an X server that offers OpenGL no way to a GPU (none of DRI3,
// DRI2, NV-GLX): there any OpenGL is a software rasteriser, and finding that
// out by loading it would cost start-up time and memory. False on other
// video drivers.
bool X11OffersNoGpu(SDL_Window* window);

// True when the renderer draws on the processor: SDL's software renderer,
// or OpenGL whose GL_RENDERER names a software rasteriser.
bool RendererRunsInSoftware(SDL_Renderer* renderer);
