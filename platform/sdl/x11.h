// What the SDL backend asks of the X server itself (platform/sdl/x11.cpp).
// Included only by platform/sdl/*.cpp.
#pragma once

#include <SDL.h>

#include <cstdint>

// True when the window is on an X server that has no window manager, so that
// nobody would honour a full-screen request. False on other video drivers.
bool X11WithoutWindowManager(SDL_Window* window);

// The window's real size on the X server, which is not always the one SDL
// believes. False on other video drivers.
bool X11WindowSize(SDL_Window* window, int* width, int* height);

// Has the X server paint the window with the pixel value pixel outside the
// rectangle keep (window pixels), and makes it the window's background, so
// that the server paints whatever is exposed with it by itself. The
// requests go ahead of the next present's on the same connection. False on
// other video drivers, where the caller writes the pixels itself.
bool X11PaintAround(SDL_Window* window, const SDL_Rect& keep, uint32_t pixel);

// Called by StartVideo once SDL runs on X11: from then on a broken
// connection to the X server ends the program with exit code 1 and one
// line saying so, headed by the program's name, instead of Xlib's own
// message.
void X11ReportLostDisplay();
