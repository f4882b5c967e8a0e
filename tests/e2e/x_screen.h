// The sound probe's look at the X server's screen, apart from the game's
// headers: Xlib's names (Display, Screen) would clash with them.
#pragma once

#include <cstdint>
#include <string>

// Opens $DISPLAY; false with a reason when it cannot, or when its screen is
// smaller than width by height.
bool XScreenOpen(int width, int height, std::string* error);

// Does the screen show this ARGB picture, pixel for pixel (alpha aside), in
// its top left corner?
bool XScreenShows(const uint32_t* picture, int width, int height);
