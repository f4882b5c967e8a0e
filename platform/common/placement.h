// Where a window and a picture go: the arithmetic every backend uses, kept
// apart so that it is tested without a display.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct WindowOrigin {
    int32_t left, top;
    bool operator==(const WindowOrigin&) const = default;
};

// Top left of a window of windowWidth by windowHeight centred on a screen of
// this size (integer halves of each).
WindowOrigin CentredWindowOrigin(int32_t screenWidth, int32_t screenHeight, int32_t windowWidth,
                                 int32_t windowHeight);

// The rectangle of the output that a pictureWidth by pictureHeight picture
// is drawn into, so that its part `shown` lands at the largest whole scale
// that fits the output, centred. Only the shown part counts for the scale
// and the centring; the rest of the picture may fall off the output. An
// output too small for scale 1 gets the shown part as large as fits, its
// aspect kept (the whole picture scaled alike). Empty for an empty shown
// part. For pictures that PictureIsDrawable accepts. With scaling
// PICTURE_SCALE_SHARP the shown part is always as large as fits, aspect
// kept, centred.
PixelRect PlacePicture(int32_t outputWidth, int32_t outputHeight, int32_t pictureWidth,
                       int32_t pictureHeight, const PixelRect& shown,
                       int32_t scaling = PICTURE_SCALE_WHOLE);

// The whole scale a picture placed at place is prescaled to before the
// smooth step of PICTURE_SCALE_SHARP: the smallest that reaches place each
// way (1 when place is smaller than the picture).
int32_t SharpPrescale(const PixelRect& place, int32_t pictureWidth, int32_t pictureHeight);

// The pixel of a pictureWidth by pictureHeight picture drawn into the
// output rectangle placed (PlacePicture's) that lies under output pixel
// (outputX, outputY); outside the picture (negative, or past its size) for
// a point outside placed.
struct PicturePoint {
    int32_t x, y;
    bool operator==(const PicturePoint&) const = default;
};
PicturePoint PointOnPicture(const PixelRect& placed, int32_t pictureWidth, int32_t pictureHeight,
                            int32_t outputX, int32_t outputY);

// True when the picture has pixels and its shown part is not empty, lies
// inside it and covers at least half of it each way: what DrawPicture
// draws. The whole picture is scaled and drawn, so a wider margin would
// cost drawing (and memory) off the output for nothing; the bound also
// keeps the placed size within twice the output.
bool PictureIsDrawable(const PlatformPicture& picture);

// The whole scale the lab's window opens at: 2 where twice the canvas fits
// the usable desktop, else 1.
int32_t LabWindowScale(int32_t canvasWidth, int32_t canvasHeight, int32_t usableWidth,
                       int32_t usableHeight);
