// The drawing rules of the sprite batch written out texel by texel, for
// clarity rather than speed: the tests hold the fast batch to it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "game/gfx/sprite_batch.h"
#include "game/gfx/texture.h"

struct ReferenceBatch {
    std::vector<uint32_t> pixels =
        std::vector<uint32_t>(BACK_BUFFER_WIDTH * BACK_BUFFER_HEIGHT, 0xFF000000u);
    bool open = false;
};

// x * y / 255 rounded to the nearest integer (never a tie: 255 is odd).
inline uint32_t ReferenceScale(uint32_t x, uint32_t y) {
    return (2 * x * y + 255) / 510;
}

// new = source * alpha + old * (1 - alpha), after modulating the texel by
// the draw colour; a texel that ends up fully transparent leaves the pixel
// as it was, alpha included. Blended pixels are opaque.
inline uint32_t ReferenceBlend(uint32_t texel, bool opaqueTexture, uint32_t colour, uint32_t old) {
    const uint32_t texelAlpha = opaqueTexture ? 255 : texel >> 24;
    const uint32_t alpha = ReferenceScale(texelAlpha, colour >> 24);
    if (alpha == 0) {
        return old;
    }
    uint32_t out = 0xFF000000u;
    for (int shift : {16, 8, 0}) {
        const uint32_t source = ReferenceScale((texel >> shift) & 0xFF, (colour >> shift) & 0xFF);
        const uint32_t below = (old >> shift) & 0xFF;
        const uint32_t blended = ReferenceScale(source, alpha) + ReferenceScale(below, 255 - alpha);
        out |= blended << shift;
    }
    return out;
}

inline void ReferenceClear(ReferenceBatch& batch, uint32_t colour) {
    for (uint32_t& pixel : batch.pixels) {
        pixel = colour;
    }
}

inline void ReferenceBegin(ReferenceBatch& batch) {
    batch.open = true;
}

inline void ReferenceEnd(ReferenceBatch& batch) {
    batch.open = false;
}

inline void ReferenceDraw(ReferenceBatch* batch, const Texture* texture, SourceRect source, float x,
                          float y, uint32_t colour) {
    if (batch == nullptr || texture == nullptr || !batch->open || texture->texels.empty()) {
        return;
    }
    // A position that is not a number, or so far off that no rectangle
    // reaches the screen from it, draws nothing.
    if (!(std::fabs(x) < 1e15f && std::fabs(y) < 1e15f)) {
        return;
    }
    const int64_t left = int64_t(std::floor(x));
    const int64_t top = int64_t(std::floor(y));
    for (int64_t v = source.top; v < source.bottom; ++v) {
        for (int64_t u = source.left; u < source.right; ++u) {
            const int64_t screenX = left + (u - source.left);
            const int64_t screenY = top + (v - source.top);
            if (screenX < 0 || screenX >= BACK_BUFFER_WIDTH || screenY < 0 ||
                screenY >= BACK_BUFFER_HEIGHT) {
                continue;
            }
            // Past the texture, the edge texel repeats.
            const int64_t texelX = std::clamp<int64_t>(u, 0, texture->width - 1);
            const int64_t texelY = std::clamp<int64_t>(v, 0, texture->height - 1);
            const uint32_t texel = texture->texels[size_t(texelY * texture->width + texelX)];
            uint32_t& pixel = batch->pixels[size_t(screenY * BACK_BUFFER_WIDTH + screenX)];
            pixel = ReferenceBlend(texel, texture->opaque, colour, pixel);
        }
    }
}
