// What changed between two pictures of the same size, for handing the
// display only that.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/common/scale_picture.h"

// A copy of the last picture.
struct KeptPicture {
    std::vector<uint32_t> pixels;
    int32_t width = 0;
    int32_t height = 0;
};

// The smallest rectangle of the width by height picture that holds every
// pixel differing from kept, which then becomes a copy of the picture. When
// kept is not of that size it only becomes the copy, and the whole picture
// counts as changed. Empty when nothing changed.
PixelRect TakeChangedPart(KeptPicture* kept, const uint32_t* picture, int32_t width,
                          int32_t height);
