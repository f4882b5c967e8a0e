// Writes a picture into pixel memory at its placement: at a whole scale each
// pixel becomes a square of scale by scale pixels, written a row at a time
// (SSE2 where the processor has it); any other size takes, for each pixel
// written, the picture's pixel under it. Only the part of the placement
// that falls on the target is written; nothing around it is touched.
#pragma once

#include <cstdint>

#include "platform/platform.h"

// 32-bit pixels, rows pitch pixels apart.
struct PixelTarget {
    uint32_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t pitch = 0;
};

// The part of a target of targetWidth by targetHeight that place covers.
PixelRect ClipToTarget(const PixelRect& place, int32_t targetWidth, int32_t targetHeight);

// The whole scale at which a width by height picture fills place, or 0 when
// place is not a whole multiple of the picture (the same in both
// directions).
int32_t WholeScaleOf(const PixelRect& place, int32_t width, int32_t height);

// Writes the width by height picture (rows width pixels apart) placed at
// place into target, where they overlap. At a whole scale target pixel
// (x, y) is picture pixel ((x - place.x) / scale, (y - place.y) / scale);
// otherwise ((x - place.x) * width / place.width, (y - place.y) * height /
// place.height).
// With sharp (PICTURE_SCALE_SHARP) a size that is not a whole scale is
// drawn as the picture at the next whole scale up (SharpPrescale), each
// pixel a square, smoothed down to place: each target pixel the blend of
// the up to four squares its area spans in that picture, edges blurred by
// one target pixel at most.
void ScalePicture(const uint32_t* picture, int32_t width, int32_t height, const PixelRect& place,
                  const PixelTarget& target, bool sharp = false);
