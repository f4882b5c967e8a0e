#include "platform/placement.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight) {
    return WindowOrigin{screenWidth / 2 - WINDOW_WIDTH / 2, screenHeight / 2 - WINDOW_HEIGHT / 2};
}

ScreenPlacement PlaceBackBuffer(int32_t outputWidth, int32_t outputHeight) {
    int32_t scale = std::min(outputWidth / PLATFORM_FRAME_WIDTH, outputHeight / PLATFORM_FRAME_HEIGHT);
    int32_t width = 0;
    int32_t height = 0;
    if (scale >= 1) {
        width = PLATFORM_FRAME_WIDTH * scale;
        height = PLATFORM_FRAME_HEIGHT * scale;
    } else if (int64_t(outputWidth) * PLATFORM_FRAME_HEIGHT <=
               int64_t(outputHeight) * PLATFORM_FRAME_WIDTH) {
        width = std::max(outputWidth, 0);
        height = int32_t(int64_t(width) * PLATFORM_FRAME_HEIGHT / PLATFORM_FRAME_WIDTH);
    } else {
        height = std::max(outputHeight, 0);
        width = int32_t(int64_t(height) * PLATFORM_FRAME_WIDTH / PLATFORM_FRAME_HEIGHT);
    }
    return ScreenPlacement{(outputWidth - width) / 2, (outputHeight - height) / 2, width, height};
}

