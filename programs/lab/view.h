// How the lab's canvas lands on the window's output: at a whole scale,
// pixel for pixel, where one comes close to filling it, else as large as
// fits with the platform's sharp scaling (PICTURE_SCALE_SHARP).
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

// A whole scale is kept while it gives at least this part of the size that
// fits (so the stage keeps at least 90 % of what it could have).
constexpr float LAB_WHOLE_SCALE_LEAST_FILL = 0.9f;

struct LabView {
    int32_t scaling = PICTURE_SCALE_WHOLE;
    PixelRect placed;    // where the canvas lands on the output
    float scale = 0.0f;  // output pixels per canvas pixel; 0 while the output is unknown
};

// The view of a canvasWidth by canvasHeight canvas on an output of this
// size; scale 0 for an output of no size.
LabView ChooseLabView(int32_t outputWidth, int32_t outputHeight, int32_t canvasWidth,
                      int32_t canvasHeight);

// For the panel: "2x, exact" or "1.50x, sharp"; empty while unknown.
std::string LabViewLine(const LabView& view);
