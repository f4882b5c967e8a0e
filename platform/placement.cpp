#include "platform/placement.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"

WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight) {
    return WindowOrigin{screenWidth / 2 - WINDOW_WIDTH / 2, screenHeight / 2 - WINDOW_HEIGHT / 2};
}

ScreenPlacement PlaceBackBuffer(int32_t outputWidth, int32_t outputHeight) {
    outputWidth = std::max(outputWidth, 0);
    outputHeight = std::max(outputHeight, 0);
    // The scale is taken from the visible area alone: the bands are black
    // anyway, and on a 1600 by 900 screen counting them would halve the
    // picture.
    const int32_t scale = std::min(outputWidth / VISIBLE_WIDTH, outputHeight / VISIBLE_HEIGHT);
    ScreenPlacement place{};
    if (scale >= 1) {
        place.width = PLATFORM_FRAME_WIDTH * scale;
        place.height = PLATFORM_FRAME_HEIGHT * scale;
        place.x = (outputWidth - VISIBLE_WIDTH * scale) / 2 - VISIBLE_LEFT * scale;
        place.y = (outputHeight - VISIBLE_HEIGHT * scale) / 2 - VISIBLE_TOP * scale;
        return place;
    }
    // Below 1: the visible area as large as fits, aspect kept.
    int64_t visibleWidth = outputWidth;
    int64_t visibleHeight = int64_t(outputWidth) * VISIBLE_HEIGHT / VISIBLE_WIDTH;
    if (visibleHeight > outputHeight) {
        visibleHeight = outputHeight;
        visibleWidth = int64_t(outputHeight) * VISIBLE_WIDTH / VISIBLE_HEIGHT;
    }
    place.width = int32_t(visibleWidth * PLATFORM_FRAME_WIDTH / VISIBLE_WIDTH);
    place.height = int32_t(visibleHeight * PLATFORM_FRAME_HEIGHT / VISIBLE_HEIGHT);
    place.x =
        int32_t((outputWidth - visibleWidth) / 2 - visibleWidth * VISIBLE_LEFT / VISIBLE_WIDTH);
    place.y =
        int32_t((outputHeight - visibleHeight) / 2 - visibleHeight * VISIBLE_TOP / VISIBLE_HEIGHT);
    return place;
}
