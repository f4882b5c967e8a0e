#include "gfx/sprite_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/texture.h"

namespace {

// x * y / 255, rounded; exact at 0 and 255.
uint32_t Mul255(uint32_t x, uint32_t y) {
    return (x * y + 127) / 255;
}

uint32_t Channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFFu;
}

// Modulates a texel by the draw colour and blends it over the back buffer:
// new = source * alpha + old * (1 - alpha).
uint32_t Blend(uint32_t texel, uint32_t colour, uint32_t old) {
    const uint32_t alpha = Mul255(Channel(texel, 24), Channel(colour, 24));
    if (alpha == 0) {
        return old;
    }
    uint32_t out = 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t source = Mul255(Channel(texel, shift), Channel(colour, shift));
        const uint32_t blended = Mul255(source, alpha) + Mul255(Channel(old, shift), 255 - alpha);
        out |= std::min<uint32_t>(blended, 255) << shift;
    }
    return out;
}

}  // namespace

void ClearBackBuffer(SpriteBatch& batch, uint32_t colour) {
    std::fill(batch.backBuffer.begin(), batch.backBuffer.end(), colour);
}

void BeginBatch(SpriteBatch& batch) {
    batch.open = true;
}

void EndBatch(SpriteBatch& batch) {
    batch.open = false;
}

void DrawSprite(SpriteBatch* batch, const Texture* texture, SourceRect source, float x, float y,
                uint32_t colour) {
    if (batch == nullptr || texture == nullptr || !batch->open || texture->texels.empty()) {
        return;
    }
    if (batch->recorder != nullptr) {
        batch->recorder->push_back({texture, source, x, y, colour});
    }
    const int32_t width = source.right - source.left;
    const int32_t height = source.bottom - source.top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const int32_t screenLeft = static_cast<int32_t>(std::floor(x));
    const int32_t screenTop = static_cast<int32_t>(std::floor(y));
    // Clip to the back buffer.
    const int32_t firstColumn = std::max(0, -screenLeft);
    const int32_t lastColumn = std::min(width, BACK_BUFFER_WIDTH - screenLeft);
    const int32_t firstRow = std::max(0, -screenTop);
    const int32_t lastRow = std::min(height, BACK_BUFFER_HEIGHT - screenTop);
    if (firstColumn >= lastColumn || firstRow >= lastRow) {
        return;
    }
    const bool copy = texture->opaque && colour == 0xFFFFFFFFu;
    for (int32_t row = firstRow; row < lastRow; ++row) {
        uint32_t* target =
            batch->backBuffer.data() + size_t(screenTop + row) * BACK_BUFFER_WIDTH + screenLeft;
        const int32_t textureY = source.top + row;
        int32_t column = firstColumn;
        if (copy) {
            // Opaque and unmodulated: copy the part of the row that lies
            // inside the texture in one go, clamp the rest texel by texel.
            const int32_t insideFrom = std::max(column, -source.left);
            const int32_t insideTo = std::min(lastColumn, texture->width - source.left);
            if (textureY >= 0 && textureY < texture->height && insideFrom < insideTo) {
                for (; column < insideFrom; ++column) {
                    target[column] = TexelClamped(*texture, source.left + column, textureY);
                }
                std::memcpy(target + insideFrom,
                            texture->texels.data() + size_t(textureY) * texture->width +
                                (source.left + insideFrom),
                            size_t(insideTo - insideFrom) * sizeof(uint32_t));
                column = insideTo;
            }
            for (; column < lastColumn; ++column) {
                target[column] = TexelClamped(*texture, source.left + column, textureY);
            }
        } else {
            for (; column < lastColumn; ++column) {
                target[column] = Blend(TexelClamped(*texture, source.left + column, textureY),
                                       colour, target[column]);
            }
        }
    }
}
