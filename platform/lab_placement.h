// Where the lab's canvas lands on its window: the arithmetic the SDL backend
// uses, kept apart so that it is tested without a display.
#pragma once

#include <cstdint>

#include "platform/placement.h"

// The largest whole scale of a width by height canvas that fits the output,
// centred; an output too small for scale 1 gets the largest fitting scale
// below 1, aspect kept.
ScreenPlacement PlaceCanvas(int32_t outputWidth, int32_t outputHeight, int32_t width,
                            int32_t height);

// The whole scale the lab's window opens at: 2 where twice the canvas fits
// the usable desktop, else 1.
int32_t LabWindowScale(int32_t canvasWidth, int32_t canvasHeight, int32_t usableWidth,
                       int32_t usableHeight);
