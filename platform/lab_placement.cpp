// The lab window's arithmetic, shared by both backends.
#include "platform/lab_placement.h"

#include <algorithm>

#include "platform/platform.h"

int32_t LabWindowScale(int32_t canvasWidth, int32_t canvasHeight, int32_t usableWidth,
                       int32_t usableHeight) {
    // Both ways must fit, and an exact fit counts: a 640 by 480 canvas on 1280 by 900 stays at 1,
    // since 960 exceeds 900.
    return 2 * canvasWidth <= usableWidth && 2 * canvasHeight <= usableHeight ? 2 : 1;
}

ScreenPlacement PlaceCanvas(int32_t outputWidth, int32_t outputHeight, int32_t width,
                            int32_t height) {
    if (width <= 0 || height <= 0) {
        return ScreenPlacement{0, 0, 0, 0};
    }
    // Integer division rounds down, so a scale of 1 or more fits both ways.
    const int32_t scale = std::min(outputWidth / width, outputHeight / height);
    int32_t placedWidth = 0;
    int32_t placedHeight = 0;
    if (scale >= 1) {
        placedWidth = width * scale;
        placedHeight = height * scale;
    } else if (int64_t(outputWidth) * height <= int64_t(outputHeight) * width) {
        placedWidth = std::max(outputWidth, 0);
        placedHeight = int32_t(int64_t(placedWidth) * height / width);
    } else {
        // Height is the tighter side: for 640 by 480 on 300 by 200, 144000 exceeds 128000, giving
        // height 200 and width 266.
        placedHeight = std::max(outputHeight, 0);
        placedWidth = int32_t(int64_t(placedHeight) * width / height);
    }
    return ScreenPlacement{(outputWidth - placedWidth) / 2, (outputHeight - placedHeight) / 2,
                           placedWidth, placedHeight};
}
