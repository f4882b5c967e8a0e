/*
 * Compares the new picture with the kept one row by row, growing one rectangle around the
 * differences and bringing the copy up to date in the same pass.
 */
#include "platform/common/changed_part.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

PixelRect TakeChangedPart(KeptPicture* kept, const uint32_t* picture, int32_t width,
                          int32_t height) {
    if (width <= 0 || height <= 0) {
        *kept = KeptPicture{};
        return PixelRect{};
    }
    const size_t rowPixels = size_t(width);
    if (kept->width != width || kept->height != height) {
        kept->pixels.assign(picture, picture + rowPixels * size_t(height));
        kept->width = width;
        kept->height = height;
        return PixelRect{0, 0, width, height};
    }
    // The bounds start inside out, so the first differing row sets all four.
    int32_t left = width;
    int32_t right = 0;
    int32_t top = height;
    int32_t bottom = 0;
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* now = picture + size_t(y) * rowPixels;
        uint32_t* before = kept->pixels.data() + size_t(y) * rowPixels;
        if (std::memcmp(now, before, rowPixels * sizeof(uint32_t)) == 0) {
            continue;
        }
        int32_t first = 0;
        // The rows are known to differ, so both scans stop inside the row without a bounds check.
        while (now[first] == before[first]) {
            ++first;
        }
        int32_t last = width - 1;
        while (now[last] == before[last]) {
            --last;
        }
        left = std::min(left, first);
        right = std::max(right, last + 1);
        top = std::min(top, y);
        bottom = y + 1;
        // Outside first to last the rows are already equal.
        std::memcpy(before + first, now + first, size_t(last + 1 - first) * sizeof(uint32_t));
    }
    // A differing row sets bottom to at least 1.
    if (bottom == 0) {
        return PixelRect{};
    }
    return PixelRect{left, top, right - left, bottom - top};
}
