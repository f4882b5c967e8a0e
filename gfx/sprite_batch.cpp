#include "gfx/sprite_batch.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/texture.h"

namespace {

// x * y / 255, rounded; exact at 0 and 255.
constexpr uint32_t Mul255(uint32_t x, uint32_t y) {
    return (x * y + 127) / 255;
}

// Every product of the blend, read from a table instead of worked out per
// channel: row a holds Mul255(a, y) for every y.
struct ProductTable {
    uint8_t of[256][256];
};

constexpr ProductTable MakeProductTable() {
    ProductTable table{};
    for (uint32_t x = 0; x < 256; ++x) {
        for (uint32_t y = 0; y < 256; ++y) {
            table.of[x][y] = static_cast<uint8_t>(Mul255(x, y));
        }
    }
    return table;
}

constexpr ProductTable PRODUCTS = MakeProductTable();

constexpr uint32_t OPAQUE_WHITE = 0xFFFFFFFFu;
constexpr uint32_t ALPHA_MASK = 0xFF000000u;

uint32_t Channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFFu;
}

// Plain loops over pixels tend to become calls to memcpy and memset, which
// cost more than they save on rows of 16 to 64 pixels; eight at a time in
// fixed-size moves stays inline.
constexpr int64_t CHUNK = 8;

void CopyPixels(uint32_t* target, const uint32_t* source, int64_t count) {
    for (; count >= CHUNK; count -= CHUNK, target += CHUNK, source += CHUNK) {
        std::memcpy(target, source, CHUNK * sizeof(uint32_t));
    }
    for (int64_t i = 0; i < count; ++i) {
        target[i] = source[i];
    }
}

void FillPixels(uint32_t* target, uint32_t value, int64_t count) {
    uint32_t chunk[CHUNK];
    for (uint32_t& pixel : chunk) {
        pixel = value;
    }
    for (; count >= CHUNK; count -= CHUNK, target += CHUNK) {
        std::memcpy(target, chunk, sizeof(chunk));
    }
    for (int64_t i = 0; i < count; ++i) {
        target[i] = value;
    }
}

// A draw colour's effect on texels, worked out once per draw: the rows of
// the product table that modulate alpha, red, green and blue.
struct Modulation {
    const uint8_t* alpha;
    const uint8_t* red;
    const uint8_t* green;
    const uint8_t* blue;
    bool opaqueTexture;  // stored alpha is not read: every texel counts as 255
};

Modulation ModulationOf(uint32_t colour, bool opaqueTexture) {
    return {PRODUCTS.of[Channel(colour, 24)], PRODUCTS.of[Channel(colour, 16)],
            PRODUCTS.of[Channel(colour, 8)], PRODUCTS.of[Channel(colour, 0)], opaqueTexture};
}

// One texel's share of the blend, new = source * alpha + old * (1 - alpha):
// the source term of each channel, already scaled by alpha, and the table
// row that scales what is underneath. It is kept while the same texel
// repeats, as it does along glyph strokes, flat tiles and clamped edges.
struct PreparedTexel {
    uint32_t texel = 0;
    uint32_t alpha = 0;
    uint32_t source = 0;  // 0x00RRGGBB, each channel Mul255(modulated, alpha)
    const uint8_t* keep = PRODUCTS.of[255];
};

void Prepare(PreparedTexel& prepared, uint32_t texel, const Modulation& m) {
    prepared.texel = texel;
    prepared.alpha = m.alpha[m.opaqueTexture ? 255 : Channel(texel, 24)];
    const uint8_t* scale = PRODUCTS.of[prepared.alpha];
    prepared.source = uint32_t(scale[m.red[Channel(texel, 16)]]) << 16 |
                      uint32_t(scale[m.green[Channel(texel, 8)]]) << 8 |
                      uint32_t(scale[m.blue[Channel(texel, 0)]]);
    prepared.keep = PRODUCTS.of[255 - prepared.alpha];
}

// The blend of one prepared texel over the pixel below. A texel whose alpha
// comes out 0 leaves the pixel as it was, alpha included; anything drawn
// is opaque. The two terms of a channel never add up past 255.
void BlendOne(uint32_t& pixel, const PreparedTexel& prepared) {
    if (prepared.alpha == 0) {
        return;
    }
    if (prepared.alpha == 255) {
        pixel = ALPHA_MASK | prepared.source;
        return;
    }
    const uint32_t old = pixel;
    const uint8_t* keep = prepared.keep;
    pixel = ALPHA_MASK | (prepared.source + (uint32_t(keep[Channel(old, 16)]) << 16 |
                                             uint32_t(keep[Channel(old, 8)]) << 8 |
                                             uint32_t(keep[Channel(old, 0)])));
}

// How a draw treats its texels, chosen once per draw.
enum DrawMode {
    DRAW_COPY,   // opaque texture, opaque white: texels land as they are
    DRAW_KEYED,  // keyed texture, opaque white: alpha 0 skipped, 255 copied
    DRAW_BLEND,  // anything else: modulated and blended texel by texel
};

// count texels from texels (step 1, or 0 for a clamped edge that repeats one
// texel) onto target.
void DrawSpan(uint32_t* target, const uint32_t* texels, int64_t step, int64_t count, DrawMode mode,
              const Modulation& m, PreparedTexel& prepared) {
    if (count <= 0) {
        return;
    }
    switch (mode) {
        case DRAW_COPY:
            if (step == 0) {
                FillPixels(target, *texels, count);
            } else {
                CopyPixels(target, texels, count);
            }
            return;
        case DRAW_KEYED:
            for (int64_t i = 0; i < count; ++i) {
                const uint32_t texel = texels[i * step];
                const uint32_t alpha = texel >> 24;
                if (alpha == 255) {
                    target[i] = texel;
                } else if (alpha != 0) {
                    if (texel != prepared.texel) {
                        Prepare(prepared, texel, m);
                    }
                    BlendOne(target[i], prepared);
                }
            }
            return;
        case DRAW_BLEND:
            for (int64_t i = 0; i < count; ++i) {
                const uint32_t texel = texels[i * step];
                if (texel != prepared.texel) {
                    Prepare(prepared, texel, m);
                }
                BlendOne(target[i], prepared);
            }
            return;
    }
}

// The whole-pixel screen coordinate of a position: the floor, or false when
// the position is not a number or so far off that no source rectangle of
// 32-bit coordinates can reach the screen from it.
bool ScreenCoordinate(float position, int64_t& coordinate) {
    constexpr double REACH = 8589934592.0;  // 2^33, past any rectangle's width
    const double floored = std::floor(double(position));
    if (!(floored > -REACH && floored < REACH)) {
        return false;
    }
    coordinate = static_cast<int64_t>(floored);
    return true;
}

// EndBatch composes the frame row by row, top to bottom, each row from every
// draw that crosses it in issue order: the back buffer is then written in
// one sequential sweep, which the memory system serves far faster than
// sprite-sized patches (a 32-pixel tile touches 32 rows). Draws are sorted
// into bands of rows first, so a row only looks at the draws of its band.
constexpr int32_t BAND_ROWS = 16;
constexpr int32_t BAND_COUNT = (BACK_BUFFER_HEIGHT + BAND_ROWS - 1) / BAND_ROWS;

// A clear that later draws overwrite anyway is skipped where they do: its
// pixels are tracked in blocks of 16 columns, 40 blocks to a row.
constexpr int32_t BLOCK_COLUMNS = 16;
constexpr int32_t ROW_BLOCKS = BACK_BUFFER_WIDTH / BLOCK_COLUMNS;
static_assert(ROW_BLOCKS <= 63 && BACK_BUFFER_WIDTH % BLOCK_COLUMNS == 0);
constexpr uint64_t ALL_BLOCKS = (uint64_t(1) << ROW_BLOCKS) - 1;

// count blocks from first on.
uint64_t Blocks(int32_t first, int32_t count) {
    return (ALL_BLOCKS >> (ROW_BLOCKS - count)) << first;
}

// Blocks wholly inside columns [left, right).
uint64_t BlocksWithin(int32_t left, int32_t right) {
    const int32_t first = (left + BLOCK_COLUMNS - 1) / BLOCK_COLUMNS;
    const int32_t end = right / BLOCK_COLUMNS;
    return first < end ? Blocks(first, end - first) : 0;
}

// The blocks of rows [top, bottom) that a later clear, or a later opaque
// copy over all those rows, overwrites.
uint64_t CoveredLater(const BatchedDraw* draws, const uint32_t* later, const uint32_t* end,
                      int32_t top, int32_t bottom) {
    uint64_t covered = 0;
    for (; later != end && covered != ALL_BLOCKS; ++later) {
        const BatchedDraw& draw = draws[*later];
        if (draw.texture == nullptr) {
            return ALL_BLOCKS;
        }
        if (draw.mode == DRAW_COPY && draw.top <= top && draw.bottom >= bottom) {
            covered |= BlocksWithin(draw.left, draw.right);
        }
    }
    return covered;
}

void ClearRow(uint32_t* row, uint32_t colour, uint64_t covered) {
    uint64_t open = ~covered & ALL_BLOCKS;
    while (open != 0) {
        const int32_t first = __builtin_ctzll(open);
        const int32_t run = __builtin_ctzll(~(open >> first));
        open &= ~Blocks(first, run);
        FillPixels(row + size_t(first) * BLOCK_COLUMNS, colour, int64_t(run) * BLOCK_COLUMNS);
    }
}

// One screen row of one draw.
void DrawRow(uint32_t* row, int32_t y, const BatchedDraw& draw) {
    const Texture& texture = *draw.texture;
    const DrawMode mode = static_cast<DrawMode>(draw.mode);
    // Rows above and below the texture repeat its edge rows.
    const int64_t textureY =
        std::clamp<int64_t>(draw.textureYAtScreen0 + y, 0, int64_t(texture.height) - 1);
    const uint32_t* texels = texture.texels.data() + size_t(textureY) * size_t(texture.width);
    if (mode == DRAW_COPY && draw.left == draw.insideLeft && draw.right == draw.insideRight) {
        CopyPixels(row + draw.left, texels + (draw.textureXAtScreen0 + draw.left),
                   draw.right - draw.left);
        return;
    }
    const Modulation modulation = ModulationOf(draw.colour, texture.opaque);
    PreparedTexel prepared;
    Prepare(prepared, texels[0], modulation);
    DrawSpan(row + draw.left, texels, 0, draw.insideLeft - draw.left, mode, modulation, prepared);
    if (draw.insideLeft < draw.insideRight) {
        DrawSpan(row + draw.insideLeft, texels + (draw.textureXAtScreen0 + draw.insideLeft), 1,
                 draw.insideRight - draw.insideLeft, mode, modulation, prepared);
    }
    DrawSpan(row + draw.insideRight, texels + (texture.width - 1), 0, draw.right - draw.insideRight,
             mode, modulation, prepared);
}

void Compose(SpriteBatch& batch) {
    const std::vector<BatchedDraw>& draws = batch.pending;
    if (draws.empty()) {
        return;
    }
    // Each band's draws in issue order: a counting sort by band.
    uint32_t bandStart[BAND_COUNT + 1] = {};
    for (const BatchedDraw& draw : draws) {
        for (int32_t band = draw.top / BAND_ROWS; band <= (draw.bottom - 1) / BAND_ROWS; ++band) {
            ++bandStart[band + 1];
        }
    }
    for (int32_t band = 0; band < BAND_COUNT; ++band) {
        bandStart[band + 1] += bandStart[band];
    }
    batch.bandEntries.resize(bandStart[BAND_COUNT]);
    uint32_t* entries = batch.bandEntries.data();
    uint32_t next[BAND_COUNT];
    std::copy(bandStart, bandStart + BAND_COUNT, next);
    for (uint32_t i = 0; i < draws.size(); ++i) {
        for (int32_t band = draws[i].top / BAND_ROWS; band <= (draws[i].bottom - 1) / BAND_ROWS;
             ++band) {
            entries[next[band]++] = i;
        }
    }

    // What each clear of a band may skip, worked out once per band.
    std::vector<uint64_t>& covered = batch.bandCovered;
    uint32_t* pixels = batch.backBuffer.data();
    for (int32_t band = 0; band < BAND_COUNT; ++band) {
        const int32_t bandTop = band * BAND_ROWS;
        const int32_t bandBottom = std::min(bandTop + BAND_ROWS, BACK_BUFFER_HEIGHT);
        const uint32_t* first = entries + bandStart[band];
        const uint32_t* end = entries + bandStart[band + 1];
        covered.assign(size_t(end - first), 0);
        for (const uint32_t* e = first; e != end; ++e) {
            const BatchedDraw& draw = draws[*e];
            if (draw.texture == nullptr) {
                covered[size_t(e - first)] =
                    CoveredLater(draws.data(), e + 1, end, std::max(draw.top, bandTop),
                                 std::min(draw.bottom, bandBottom));
            }
        }
        for (int32_t y = bandTop; y < bandBottom; ++y) {
            uint32_t* row = pixels + size_t(y) * BACK_BUFFER_WIDTH;
            for (const uint32_t* e = first; e != end; ++e) {
                const BatchedDraw& draw = draws[*e];
                if (y < draw.top || y >= draw.bottom) {
                    continue;
                }
                if (draw.texture == nullptr) {
                    ClearRow(row, draw.colour, covered[size_t(e - first)]);
                } else {
                    DrawRow(row, y, draw);
                }
            }
        }
    }
    batch.pending.clear();
}

}  // namespace

void ClearBackBuffer(SpriteBatch& batch, uint32_t colour) {
    // An earlier clear or draw is hidden by this one: drop them.
    batch.pending.clear();
    batch.pending.push_back({nullptr, colour, DRAW_COPY, 0, 0, BACK_BUFFER_WIDTH,
                             BACK_BUFFER_HEIGHT, 0, BACK_BUFFER_WIDTH, 0, 0});
}

void BeginBatch(SpriteBatch& batch) {
    batch.open = true;
}

void EndBatch(SpriteBatch& batch) {
    batch.open = false;
    Compose(batch);
}

void DrawSprite(SpriteBatch* batch, const Texture* texture, SourceRect source, float x, float y,
                uint32_t colour) {
    if (batch == nullptr || texture == nullptr || !batch->open || texture->texels.empty()) {
        return;
    }
    if (batch->recorder != nullptr) {
        batch->recorder->push_back({texture, source, x, y, colour});
    }
    // 64-bit throughout: a rectangle may span the whole 32-bit range.
    const int64_t width = int64_t(source.right) - source.left;
    const int64_t height = int64_t(source.bottom) - source.top;
    int64_t screenLeft = 0;
    int64_t screenTop = 0;
    if (width <= 0 || height <= 0 || !ScreenCoordinate(x, screenLeft) ||
        !ScreenCoordinate(y, screenTop)) {
        return;
    }
    const int64_t left = std::max<int64_t>(0, screenLeft);
    const int64_t right = std::min<int64_t>(BACK_BUFFER_WIDTH, screenLeft + width);
    const int64_t top = std::max<int64_t>(0, screenTop);
    const int64_t bottom = std::min<int64_t>(BACK_BUFFER_HEIGHT, screenTop + height);
    if (left >= right || top >= bottom) {
        return;
    }
    // Each row splits into the part left of the texture, the part inside it
    // and the part right of it, so no texel is clamped one by one.
    const int64_t textureXAtScreen0 = int64_t(source.left) - screenLeft;
    const int64_t insideLeft = std::clamp<int64_t>(-textureXAtScreen0, left, right);
    const int64_t insideRight =
        std::clamp<int64_t>(int64_t(texture->width) - textureXAtScreen0, insideLeft, right);
    const DrawMode mode = colour != OPAQUE_WHITE ? DRAW_BLEND
                          : texture->opaque      ? DRAW_COPY
                                                 : DRAW_KEYED;
    batch->pending.push_back({texture, colour, mode, int32_t(left), int32_t(top), int32_t(right),
                              int32_t(bottom), int32_t(insideLeft), int32_t(insideRight),
                              textureXAtScreen0, int64_t(source.top) - screenTop});
}
