/*
 * Integer geometry without state: PlacePicture turns an output size into a rectangle,
 * PointOnPicture goes back from an output point to a picture pixel, and SharpPrescale reads the
 * rectangle's size. The rectangle covers the whole picture, so its origin may be negative when the
 * margins around the shown part fall off the output.
 */
#include "platform/common/placement.h"

#include <algorithm>
#include <cstdint>

WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight, int32_t windowWidth,
                                 int32_t windowHeight) {
    // Each half is rounded by itself: 1366 and 641 give 683 - 320 = 363, not 725 / 2 = 362. A
    // window larger than the screen gets a negative origin.
    return WindowOrigin{screenWidth / 2 - windowWidth / 2, screenHeight / 2 - windowHeight / 2};
}

PixelRect PlacePicture(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth,
                       int32_t pictureHeight, const PixelRect& shown, int32_t scaling) {
    if (shown.width <= 0 || shown.height <= 0) {
        return PixelRect{};
    }
    outputWidth = std::max(outputWidth, 0);
    outputHeight = std::max(outputHeight, 0);
    // The scale is taken from the shown part alone: the game's black bands
    // lie outside it, and on a 1600 by 900 screen counting them would halve
    // its picture.
    const int32_t scale = std::min(outputWidth / shown.width, outputHeight / shown.height);
    PixelRect place{};
    if (scale >= 1 && scaling != PICTURE_SCALE_SHARP) {
        place.width = pictureWidth * scale;
        place.height = pictureHeight * scale;
        // Centres the shown part, then steps back by the margin before it. Output 1000 by 600 with
        // a 320 by 240 picture showing 320 by 200 from y 20 has scale 3, so x is 20 and y is 0 -
        // 60 = -60.
        place.x = (outputWidth - shown.width * scale) / 2 - shown.x * scale;
        place.y = (outputHeight - shown.height * scale) / 2 - shown.y * scale;
        return place;
    }
    // Below 1, or sharp: the shown part as large as fits, aspect kept.
    int64_t shownWidth = outputWidth;
    // Full width is tried first, and full height takes over if that is too tall. The products are
    // 64-bit because two sizes multiplied can pass 32 bits.
    int64_t shownHeight = int64_t(outputWidth) * shown.height / shown.width;
    if (shownHeight > outputHeight) {
        shownHeight = outputHeight;
        shownWidth = int64_t(outputHeight) * shown.width / shown.height;
    }
    // The whole picture grows by the ratio of its shown part, margins included.
    place.width = int32_t(shownWidth * pictureWidth / shown.width);
    place.height = int32_t(shownHeight * pictureHeight / shown.height);
    place.x = int32_t((outputWidth - shownWidth) / 2 - shownWidth * shown.x / shown.width);
    place.y = int32_t((outputHeight - shownHeight) / 2 - shownHeight * shown.y / shown.height);
    return place;
}

bool PictureIsDrawable(const PlatformPicture& picture) {
    const PixelRect& shown = picture.shown;
    // The sums are 64-bit so that a large origin plus a size cannot overflow and slip past the
    // bounds.
    return picture.pixels != nullptr && shown.width > 0 && shown.height > 0 && shown.x >= 0 &&
           shown.y >= 0 && int64_t(shown.x) + shown.width <= picture.width &&
           int64_t(shown.y) + shown.height <= picture.height &&
           2 * int64_t(shown.width) >= picture.width && 2 * int64_t(shown.height) >= picture.height;
}

int32_t LabWindowScale(int32_t canvasWidth, int32_t canvasHeight, int32_t usableWidth,
                       int32_t usableHeight) {
    // Both directions must fit for 2; the answer is 1 even where the canvas itself does not fit.
    return 2 * canvasWidth <= usableWidth && 2 * canvasHeight <= usableHeight ? 2 : 1;
}

namespace {

// Floor of a * b / c for c > 0: a point left of the picture stays left of it.
int32_t ScaledFloor(int64_t a, int64_t b, int64_t c) {
    const int64_t product = a * b;
    // Plain division rounds towards zero: one pixel left of a 320 picture placed 960 wide would
    // give -320 / 960 = 0, a pixel inside it. This gives -(1279 / 960) = -1.
    return int32_t(product >= 0 ? product / c : -((-product + c - 1) / c));
}

}  // namespace

PicturePoint PointOnPicture(const PixelRect& placed, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t outputX, int32_t outputY) {
    if (placed.width <= 0 || placed.height <= 0) {
        return PicturePoint{-1, -1};
    }
    return PicturePoint{ScaledFloor(outputX - placed.x, pictureWidth, placed.width),
                        ScaledFloor(outputY - placed.y, pictureHeight, placed.height)};
}

int32_t SharpPrescale(const PixelRect& place, int32_t pictureWidth, int32_t pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) {
        return 1;
    }
    // Rounded up: 1000 across for a 320 picture gives 1319 / 320 = 4.
    const int32_t across = (place.width + pictureWidth - 1) / pictureWidth;
    const int32_t down = (place.height + pictureHeight - 1) / pictureHeight;
    return std::max({1, across, down});
}
