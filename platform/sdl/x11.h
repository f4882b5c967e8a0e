// What the SDL backend asks of the X server itself (platform/sdl/x11.cpp).
// Included only by platform/sdl/*.cpp.
#pragma once

#include <SDL.h>

// True when the window is on an X server that has no window manager, so that
// nobody would honour a full-screen request. False on other video drivers.
bool X11WithoutWindowManager(SDL_Window* window);

// The window's real size on the X server, which is not always the one SDL
// believes. False on other video drivers.
bool X11WindowSize(SDL_Window* window, int* width, int* height);

// Called by StartVideo once SDL runs on X11: from then on a broken
// connection to the X server ends the program with exit code 1 and one
// line saying so, headed by the program's name, instead of Xlib's own
// message.
void X11ReportLostDisplay();
