// Where the window and the picture go: the arithmetic the SDL backend uses,
// kept apart so that it is tested without a display.
#pragma once

#include <cstdint>

struct WindowOrigin {
    int32_t left, top;
    bool operator==(const WindowOrigin&) const = default;
};

// Top left of the 512 by 448 window centred on a screen of this size
// (integer halves).
WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight);

// Where the back buffer lands on an output of the given size.
struct ScreenPlacement {
    int32_t x, y, width, height;
    bool operator==(const ScreenPlacement&) const = default;
};

// The largest whole scale at which the visible 512 by 448 area (back buffer
// x 64 to 575, y 16 to 463) fits the output, that area centred; an output
// smaller than 512 by 448 gets the largest fitting scale below 1, aspect
// kept. The rest of the back buffer may fall off the output: it is black.
ScreenPlacement PlaceBackBuffer(int32_t outputWidth, int32_t outputHeight);
