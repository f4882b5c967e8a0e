#include "game/gfx/sprite_batch.h"

#include <algorithm>
#include <cstring>

#include "game/gfx/sprite_blend_simd.h"
#include "game/gfx/texture.h"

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

uint32_t Channel(uint32_t argb, int shift) {
    return (argb >> shift) & 0xFFu;
}

// How a draw treats its texels, chosen once per draw.
enum DrawMode {
    DRAW_COPY,   // opaque texture, opaque white: texels land as they are
    DRAW_KEYED,  // keyed texture, opaque white: alpha 0 skipped, 255 copied
    DRAW_BLEND,  // anything else: modulated and blended texel by texel
};

// Plain loops over pixels tend to become calls to memcpy and memset, which
// cost more than they save on rows of 16 to 64 pixels; eight at a time in
// fixed-size moves stays inline. The helpers of the inner loops are forced
// inline: as calls they cost more than the pixels they draw.
constexpr int64_t CHUNK = 8;

[[gnu::always_inline]] inline void CopyPixels(uint32_t* target, const uint32_t* source,
                                              int64_t count) {
    for (; count >= CHUNK; count -= CHUNK, target += CHUNK, source += CHUNK) {
        std::memcpy(target, source, CHUNK * sizeof(uint32_t));
    }
    for (int64_t i = 0; i < count; ++i) {
        target[i] = source[i];
    }
}

[[gnu::always_inline]] inline void FillPixels(uint32_t* target, uint32_t value, int64_t count) {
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
    bool ready = false;
    uint32_t texel = 0;
    uint32_t alpha = 0;
    uint32_t source = 0;  // 0x00RRGGBB, each channel Mul255(modulated, alpha)
    const uint8_t* keep = PRODUCTS.of[255];
};

void Prepare(PreparedTexel& prepared, uint32_t texel, const Modulation& m) {
    prepared.ready = true;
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
[[gnu::always_inline]] inline void BlendOne(uint32_t& pixel, const PreparedTexel& prepared) {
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

// The texels a vector loop leaves over, or all of them without one; the
// plain blend, which gives what every faster path gives.
void BlendRemainder(uint32_t* target, const uint32_t* texels, int64_t count,
                    const BatchedDraw& draw) {
    const Modulation modulation = ModulationOf(draw.colour, draw.texture->opaque);
    PreparedTexel prepared;
    for (int64_t i = 0; i < count; ++i) {
        if (!prepared.ready || texels[i] != prepared.texel) {
            Prepare(prepared, texels[i], modulation);
        }
        BlendOne(target[i], prepared);
    }
}

// The plain blend as a row's widest code: no lanes, every texel by
// BlendRemainder and every copy by CopyPixels.
struct PlainLanes {
    int64_t Copy(uint32_t*, const uint32_t*, int64_t) { return 0; }
    int64_t Blend(uint32_t* target, const uint32_t* texels, int64_t count,
                  const BatchedDraw& draw) {
        BlendRemainder(target, texels, count, draw);
        return count;
    }
};

// A row's consecutive draws that need no clamping, in one call: the tiles of
// the stage are 32 pixels a row each and the glyphs of an overlay line 16,
// about what a call and its set-up cost. Lanes does what it can of each
// copy and blend and says how many pixels it did (game/gfx/sprite_blend_simd.h);
// the rest are done here.
template <class Lanes>
[[gnu::always_inline]] inline void PlainRunWith(Lanes& lanes, uint32_t* row, int32_t y,
                                                const BatchedDraw* draws, const uint32_t* entry,
                                                const uint32_t* end) {
    for (; entry != end; ++entry) {
        const BatchedDraw& draw = draws[*entry];
        const size_t rowOffset = size_t(y - draw.top) * size_t(draw.texelStride);
        const int64_t count = draw.right - draw.left;
        if (draw.mode == DRAW_COPY) {
            for (const BatchedDraw* member = &draw; member <= &draw + draw.strip; ++member) {
                uint32_t* target = row + member->left;
                const uint32_t* source = member->plainTexels + rowOffset;
                const int64_t copied = lanes.Copy(target, source, count);
                CopyPixels(target + copied, source + copied, count - copied);
            }
            continue;
        }
        uint32_t* target = row + draw.left;
        const uint32_t* texels = draw.plainTexels + rowOffset;
        const int64_t done = lanes.Blend(target, texels, count, draw);
        if (done < count) {
            BlendRemainder(target + done, texels + done, count - done, draw);
        }
    }
}

void PlainRunPlain(uint32_t* row, int32_t y, const BatchedDraw* draws, const uint32_t* entry,
                   const uint32_t* end) {
    PlainLanes lanes;
    PlainRunWith(lanes, row, y, draws, entry, end);
}

#if defined(__SSE2__)
void PlainRunFours(uint32_t* row, int32_t y, const BatchedDraw* draws, const uint32_t* entry,
                   const uint32_t* end) {
    FourLanes lanes;
    PlainRunWith(lanes, row, y, draws, entry, end);
}

#if defined(__x86_64__)
[[gnu::target("avx2")]] void PlainRunEights(uint32_t* row, int32_t y, const BatchedDraw* draws,
                                            const uint32_t* entry, const uint32_t* end) {
    EightLanes lanes(draws[*entry]);
    PlainRunWith(lanes, row, y, draws, entry, end);
}
#endif
#endif

using PlainRun = void (*)(uint32_t*, int32_t, const BatchedDraw*, const uint32_t*, const uint32_t*);

PlainRun PlainRunFor(BlendCode code) {
#if defined(__SSE2__)
#if defined(__x86_64__)
    static const bool hasAvx2 = __builtin_cpu_supports("avx2");
    if (code == BLEND_CODE_WIDEST && hasAvx2) {
        return PlainRunEights;
    }
#endif
    if (code != BLEND_CODE_PLAIN) {
        return PlainRunFours;
    }
#endif
    (void)code;
    return PlainRunPlain;
}

// count texels from texels (step 1, or 0 for a clamped edge that repeats one
// texel) onto target.
[[gnu::always_inline]] inline void DrawSpan(uint32_t* target, const uint32_t* texels, int64_t step,
                                            int64_t count, DrawMode mode, const Modulation& m,
                                            PreparedTexel& prepared) {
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
                    if (!prepared.ready || texel != prepared.texel) {
                        Prepare(prepared, texel, m);
                    }
                    BlendOne(target[i], prepared);
                }
            }
            return;
        case DRAW_BLEND:
            for (int64_t i = 0; i < count; ++i) {
                const uint32_t texel = texels[i * step];
                if (!prepared.ready || texel != prepared.texel) {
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
    constexpr float REACH = 8589934592.0f;  // 2^33, past any rectangle's width
    if (!(position > -REACH && position < REACH)) {
        return false;
    }
    // The floor without a library call: truncate, then step down below 0.
    const int64_t truncated = static_cast<int64_t>(position);
    coordinate = truncated - (double(truncated) > double(position) ? 1 : 0);
    return true;
}

// EndBatch composes the frame row by row, top to bottom, each row from every
// draw that crosses it in issue order: the back buffer is then written in
// one sequential sweep, which the memory system serves far faster than
// sprite-sized patches (a 32-pixel tile touches 32 rows). The draws are
// first listed per row.
//
// A clear drops everything issued before it, so only the first entry of a
// batch can be one. Where the batch's opaque copies cover it anyway it is
// skipped: its pixels are tracked in bands of 16 rows and blocks of 16
// columns, 40 blocks to a row.
constexpr int32_t BAND_ROWS = 16;
constexpr int32_t BAND_COUNT = BACK_BUFFER_HEIGHT / BAND_ROWS;
static_assert(BACK_BUFFER_HEIGHT % BAND_ROWS == 0);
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
    const Modulation modulation = ModulationOf(draw.colour, texture.opaque);
    PreparedTexel prepared;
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
    const bool cleared = draws[0].texture == nullptr;
    const PlainRun plainRun = PlainRunFor(batch.blendCode);
    const uint32_t firstDraw = cleared ? 1 : 0;

    // The blocks of each band that an opaque copy over all its rows covers.
    uint64_t covered[BAND_COUNT] = {};
    // Each row's draws in issue order: a counting sort by row.
    uint32_t rowStart[BACK_BUFFER_HEIGHT + 1] = {};
    for (uint32_t i = firstDraw; i < draws.size(); ++i) {
        const BatchedDraw& draw = draws[i];
        if (draw.mode == DRAW_COPY) {
            const uint64_t blocks = BlocksWithin(draw.left, draw.right);
            for (int32_t band = (draw.top + BAND_ROWS - 1) / BAND_ROWS;
                 band < draw.bottom / BAND_ROWS; ++band) {
                covered[band] |= blocks;
            }
        }
        if (draw.strip < 0) {
            continue;  // drawn with the first of its strip
        }
        for (int32_t y = draw.top; y < draw.bottom; ++y) {
            ++rowStart[y + 1];
        }
    }
    for (int32_t y = 0; y < BACK_BUFFER_HEIGHT; ++y) {
        rowStart[y + 1] += rowStart[y];
    }
    batch.rowEntries.resize(rowStart[BACK_BUFFER_HEIGHT]);
    uint32_t* entries = batch.rowEntries.data();
    uint32_t next[BACK_BUFFER_HEIGHT];
    std::copy(rowStart, rowStart + BACK_BUFFER_HEIGHT, next);
    for (uint32_t i = firstDraw; i < draws.size(); ++i) {
        for (int32_t y = draws[i].top; y < draws[i].bottom && draws[i].strip >= 0; ++y) {
            entries[next[y]++] = i;
        }
    }

    uint32_t* pixels = batch.backBuffer.data();
    for (int32_t y = 0; y < BACK_BUFFER_HEIGHT; ++y) {
        uint32_t* row = pixels + size_t(y) * BACK_BUFFER_WIDTH;
        if (cleared) {
            ClearRow(row, draws[0].colour, covered[y / BAND_ROWS]);
        }
        const uint32_t* rowEnd = entries + rowStart[y + 1];
        for (const uint32_t* entry = entries + rowStart[y]; entry != rowEnd;) {
            const BatchedDraw& draw = draws[*entry];
            if (draw.plainTexels != nullptr) {
                const uint32_t* runEnd = entry + 1;
                while (runEnd != rowEnd && draws[*runEnd].plainTexels != nullptr) {
                    ++runEnd;
                }
                plainRun(row, y, draws.data(), entry, runEnd);
                entry = runEnd;
            } else {
                DrawRow(row, y, draw);
                ++entry;
            }
        }
    }
    batch.pending.clear();
}

}  // namespace

void ClearBackBuffer(SpriteBatch& batch, uint32_t colour) {
    // An earlier clear or draw is hidden by this one: drop them.
    batch.pending.clear();
    batch.pending.push_back({0, BACK_BUFFER_HEIGHT, 0, BACK_BUFFER_WIDTH, nullptr, colour,
                             DRAW_COPY, 0, BACK_BUFFER_WIDTH, 0, 0, nullptr, 0, 0});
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
    // A draw colour of alpha 0 makes every texel's alpha 0: nothing shows.
    if (width <= 0 || height <= 0 || Channel(colour, 24) == 0 || !ScreenCoordinate(x, screenLeft) ||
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
    const DrawMode mode = colour != COLOUR_OPAQUE_WHITE ? DRAW_BLEND
                          : texture->opaque             ? DRAW_COPY
                                                        : DRAW_KEYED;
    const int64_t textureYAtScreen0 = int64_t(source.top) - screenTop;
    const bool rowsInside =
        textureYAtScreen0 + top >= 0 && textureYAtScreen0 + bottom <= texture->height;
    const uint32_t* plainTexels =
        rowsInside && insideLeft == left && insideRight == right
            ? texture->texels.data() + size_t(textureYAtScreen0 + top) * size_t(texture->width) +
                  size_t(textureXAtScreen0 + left)
            : nullptr;
    BatchedDraw draw = {int32_t(top),
                        int32_t(bottom),
                        int32_t(left),
                        int32_t(right),
                        texture,
                        colour,
                        mode,
                        int32_t(insideLeft),
                        int32_t(insideRight),
                        textureXAtScreen0,
                        textureYAtScreen0,
                        plainTexels,
                        texture->width,
                        0};
    std::vector<BatchedDraw>& pending = batch->pending;
    if (mode == DRAW_COPY && plainTexels != nullptr && !pending.empty()) {
        const size_t last = pending.size() - 1;
        const size_t first = pending[last].strip < 0 ? last + pending[last].strip : last;
        BatchedDraw& head = pending[first];
        if (head.mode == DRAW_COPY && head.plainTexels != nullptr && head.texture == texture &&
            head.top == draw.top && head.bottom == draw.bottom &&
            head.right - head.left == draw.right - draw.left) {
            ++head.strip;
            draw.strip = -int32_t(pending.size() - first);
        }
    }
    pending.push_back(draw);
}
