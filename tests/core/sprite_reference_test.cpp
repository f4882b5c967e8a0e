// The fast sprite batch against the plain statement of the drawing rules in
// sprite_reference.h: randomized draws of every shape, and the recorded draws
// of a scripted run of the game, compared pixel for pixel.
#include "sprite_reference.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/gfx/hud.h"
#include "game/gfx/sprite_batch.h"
#include "game/gfx/texture.h"
#include "test_support.h"

namespace {

// "" when equal, otherwise where and how the first pixel differs.
std::string Difference(const std::vector<uint32_t>& fast, const std::vector<uint32_t>& reference) {
    for (size_t i = 0; i < fast.size(); ++i) {
        if (fast[i] != reference[i]) {
            char text[96];
            std::snprintf(text, sizeof(text), "pixel (%zu, %zu): batch %08X, reference %08X",
                          i % BACK_BUFFER_WIDTH, i / BACK_BUFFER_WIDTH, fast[i], reference[i]);
            return text;
        }
    }
    return "";
}

std::string Describe(const Texture* texture, SourceRect s, float x, float y, uint32_t colour) {
    char text[160];
    std::snprintf(text, sizeof(text), "texture %dx%d%s, source {%d, %d, %d, %d} at (%g, %g), %08X",
                  texture != nullptr ? texture->width : 0, texture != nullptr ? texture->height : 0,
                  texture != nullptr && texture->opaque ? " opaque" : "", s.left, s.top, s.right,
                  s.bottom, double(x), double(y), colour);
    return text;
}

// A 24-bit device-independent bitmap without file header, rows top-down in
// pixels (0xRRGGBB).
std::vector<uint8_t> Bitmap24(int32_t width, int32_t height, const std::vector<uint32_t>& pixels) {
    const size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    std::vector<uint8_t> b(40 + stride * height, 0);
    const uint32_t header[] = {40, uint32_t(width), uint32_t(height), 1u | 24u << 16};
    for (int i = 0; i < 4; ++i) {
        for (int byte = 0; byte < 4; ++byte) {
            b[i * 4 + byte] = uint8_t(header[i] >> (8 * byte));
        }
    }
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = b.data() + 40 + size_t(height - 1 - y) * stride;
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t p = pixels[size_t(y) * width + x];
            row[x * 3 + 0] = uint8_t(p);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p >> 16);
        }
    }
    return b;
}

// Textures of every kind the batch meets: the game's own, an opaque and a
// colour-keyed load of one bitmap, texels of every alpha, a single texel.
struct TextureSet {
    Display game;
    std::unique_ptr<Texture> opaque, keyed;
    Texture everyAlpha, single;
    std::vector<const Texture*> all;

    explicit TextureSet(std::mt19937& random) {
        LoadTextures(game);
        constexpr uint32_t KEY = 0x30A050;
        std::vector<uint32_t> pixels(37 * 23);
        for (uint32_t& p : pixels) {
            p = random() % 3 == 0 ? KEY : random() & 0xFFFFFF;
        }
        const std::vector<uint8_t> bitmap = Bitmap24(37, 23, pixels);
        opaque = LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_OPAQUE, std::nullopt);
        keyed = LoadTextureFromBitmap(bitmap.data(), bitmap.size(), TEXTURE_ALPHA,
                                      ColourKey{0x30, 0xA0, 0x50});
        everyAlpha.width = everyAlpha.imageWidth = 32;
        everyAlpha.height = everyAlpha.imageHeight = 16;
        everyAlpha.texels.resize(32 * 16);
        for (size_t i = 0; i < everyAlpha.texels.size(); ++i) {
            // Alphas 0 to 255 in order, then random ones, 0 and 255 often.
            const uint32_t alpha = i < 256             ? uint32_t(i)
                                   : random() % 4 == 0 ? 255
                                                       : random() & 0xFF;
            everyAlpha.texels[i] = alpha << 24 | (random() & 0xFFFFFF);
        }
        single.width = single.height = single.imageWidth = single.imageHeight = 1;
        single.texels = {0xC0408020u};
        all = {
            game.texMapChip.get(), game.texBlack.get(), game.texKestrel.get(), game.texGlyphs.get(),
            opaque.get(),          keyed.get(),         &everyAlpha,           &single};
        for (const Texture* texture : all) {
            EXPECT_NE(texture, nullptr);
        }
    }
};

uint32_t RandomColour(std::mt19937& random) {
    const uint32_t any = random();
    switch (random() % 6) {
        case 0:
            return 0xFFFFFFFFu;
        case 1:
            return COLOUR_OVERLAY;
        case 2:
            return any & 0x00FFFFFFu;  // fully transparent
        case 3:
            return any | 0xFF000000u;
        case 4:
            return any | 0x00FFFFFFu;  // white at any alpha
        default:
            return any;
    }
}

float RandomPosition(std::mt19937& random, int32_t size) {
    switch (random() % 8) {
        case 0:
            return float(int32_t(random() % (size + 200)) - 100);  // whole
        case 1:
            return (random() % 2 == 0 ? -1.0f : 1.0f) * float(random() % 100000);  // far away
        case 2:
            return -float(random() % 1000) / 997.0f;  // just left of 0: floors to -1
        default:
            return float(int32_t(random() % (size + 200)) - 100) + float(random() % 1024) / 1024.0f;
    }
}

// A span of a source rectangle: mostly reaching past the texture, sometimes
// empty or inverted, sometimes as wide as the screen.
std::pair<int32_t, int32_t> RandomSpan(std::mt19937& random, int32_t textureSize) {
    const int32_t from = int32_t(random() % (textureSize + 100)) - 50;
    int32_t length = int32_t(random() % 100) - 8;
    if (random() % 20 == 0) {
        length = int32_t(random() % 700);
    }
    return {from, from + length};
}

struct Rigs {
    SpriteBatch batch;
    ReferenceBatch reference;
};

void Clear(Rigs& rigs, uint32_t colour) {
    ClearBackBuffer(rigs.batch, colour);
    ReferenceClear(rigs.reference, colour);
}

// Lands what the batch holds and reopens it if it was open; "" when the two
// agree, otherwise where they first differ.
std::string Settle(Rigs& rigs) {
    const bool wasOpen = rigs.batch.open;
    EndBatch(rigs.batch);
    if (wasOpen) {
        BeginBatch(rigs.batch);
    }
    return Difference(rigs.batch.backBuffer, rigs.reference.pixels);
}

// The same random pixels, of any alpha, in both; written directly, so only
// once the batch holds nothing.
void Scramble(Rigs& rigs, std::mt19937& random) {
    ASSERT_EQ(Settle(rigs), "");
    for (size_t i = 0; i < rigs.batch.backBuffer.size(); ++i) {
        rigs.batch.backBuffer[i] = rigs.reference.pixels[i] = random();
    }
}

void Draw(Rigs& rigs, bool nullBatch, const Texture* texture, SourceRect source, float x, float y,
          uint32_t colour) {
    DrawSprite(nullBatch ? nullptr : &rigs.batch, texture, source, x, y, colour);
    ReferenceDraw(nullBatch ? nullptr : &rigs.reference, texture, source, x, y, colour);
}

// A seed, and the blending code the batch is held to.
class RandomDraws : public testing::TestWithParam<std::tuple<uint32_t, BlendCode>> {};

// Random clears, draws, begins and ends; the batch is made to land its
// draws after a random number of them, so it composes one draw alone as
// well as long runs of draws and clears together.
TEST_P(RandomDraws, MatchTheReference) {
    constexpr int DRAWS = 2500;
    std::mt19937 random(std::get<0>(GetParam()));
    const TextureSet textures(random);
    Rigs rigs;
    rigs.batch.blendCode = std::get<1>(GetParam());
    Clear(rigs, 0xFF000000u);
    BeginBatch(rigs.batch);
    ReferenceBegin(rigs.reference);
    int drawn = 0;
    std::string since;  // the draws since the batch last landed, for the message
    for (int i = 0; i < DRAWS; ++i) {
        const uint32_t what = random() % 100;
        if (what < 2) {
            // Any colour at any alpha underneath, open batch or not.
            Clear(rigs, random());
            since += "clear; ";
        } else if (what < 3) {
            Scramble(rigs, random);
            since.clear();
        } else if (what < 5) {
            EndBatch(rigs.batch);
            ReferenceEnd(rigs.reference);
            since += "end; ";
        } else if (what < 10) {
            BeginBatch(rigs.batch);
            ReferenceBegin(rigs.reference);
            since += "begin; ";
        } else if (what < 14) {
            // A run of rectangles one after another, like a row of tiles:
            // side by side, overlapping or apart, some off the edge, now and
            // then one a little higher, lower or taller than the rest.
            const Texture* texture = textures.all[random() % textures.all.size()];
            const auto [left, right] = RandomSpan(random, texture->width);
            const auto [top, bottom] = RandomSpan(random, texture->height);
            const float y = RandomPosition(random, BACK_BUFFER_HEIGHT);
            float x = RandomPosition(random, BACK_BUFFER_WIDTH);
            const uint32_t colour = random() % 2 == 0 ? 0xFFFFFFFFu : RandomColour(random);
            const int count = 2 + int(random() % 20);
            for (int k = 0; k < count; ++k) {
                const int32_t shift = int32_t(random() % 7);
                const bool odd = random() % 4 == 0;
                const int32_t taller = odd ? int32_t(random() % 5) - 2 : 0;
                const float lower = odd ? float(int32_t(random() % 5) - 2) : 0.0f;
                const SourceRect source = {left + shift, top, right + shift, bottom + taller};
                Draw(rigs, false, texture, source, x, y + lower, colour);
                x += float(int32_t(random() % 80) - 10);
            }
            since += "a run of " + std::to_string(count) + " like " +
                     Describe(texture, {left, top, right, bottom}, x, y, colour) + "; ";
        }
        const Texture* texture = textures.all[random() % textures.all.size()];
        const auto [left, right] = RandomSpan(random, texture->width);
        const auto [top, bottom] = RandomSpan(random, texture->height);
        const SourceRect source = {left, top, right, bottom};
        const float x = RandomPosition(random, BACK_BUFFER_WIDTH);
        const float y = RandomPosition(random, BACK_BUFFER_HEIGHT);
        const uint32_t colour = RandomColour(random);
        const bool nullBatch = random() % 50 == 0;
        if (random() % 50 == 0) {
            texture = nullptr;
        }
        Draw(rigs, nullBatch, texture, source, x, y, colour);
        drawn += rigs.batch.open && !nullBatch && texture != nullptr;
        since += "draw " + std::to_string(i) + ": " + Describe(texture, source, x, y, colour) +
                 (rigs.batch.open ? "" : " (batch closed)") + (nullBatch ? " (null batch)" : "") +
                 "; ";
        if (random() % 8 == 0 || i + 1 == DRAWS) {
            ASSERT_EQ(Settle(rigs), "") << since;
            since.clear();
        }
    }
    // Most draws reached an open batch.
    EXPECT_GT(drawn, DRAWS / 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomDraws,
                         testing::Combine(testing::Values(1u, 2u, 3u, 4u),
                                          testing::Values(BLEND_CODE_WIDEST, BLEND_CODE_SSE2,
                                                          BLEND_CODE_PLAIN)));

// Every texture drawn whole, clipped on each side, at several sub-pixel
// phases and in random colours, over random pixels.
TEST(ReferenceDraws, WholeTexturesAtEveryEdgeAndPhase) {
    std::mt19937 random(7);
    const TextureSet textures(random);
    Rigs rigs;
    BeginBatch(rigs.batch);
    ReferenceBegin(rigs.reference);
    for (const Texture* texture : textures.all) {
        Scramble(rigs, random);
        for (float phase : {0.0f, 0.25f, 0.5f, 0.999f}) {
            for (auto [x, y] : {std::pair{100, 100}, {-5, 40}, {630, 200}, {300, -7}, {250, 475}}) {
                const uint32_t colour = RandomColour(random);
                const SourceRect whole = {0, 0, texture->width, texture->height};
                Draw(rigs, false, texture, whole, float(x) + phase, float(y) - phase, colour);
            }
        }
        ASSERT_EQ(Settle(rigs), "")
            << Describe(texture, {0, 0, texture->width, texture->height}, 0, 0, 0);
    }
}

// The reference itself, on cases worked by hand.
TEST(Reference, BlendsClampsAndFloorsAsWorkedByHand) {
    struct Case {
        uint32_t texel;
        bool opaque;
        uint32_t colour, old, expected;
    };
    const Case cases[] = {
        // White at alpha 143 over blue: 143 in red and green, 143 + 112 in blue.
        {0xFFFFFFFFu, false, 0x8FFFFFFFu, 0xFF0000FFu, 0xFF8F8FFFu},
        // Red at 128 * 143 / 255 = 72 over blue.
        {0x80FF0000u, false, 0x8FFFFFFFu, 0xFF0000FFu, 0xFF4800B7u},
        // Transparent: the old pixel stays, alpha included.
        {0x00FFFFFFu, false, 0xFFFFFFFFu, 0x12345678u, 0x12345678u},
        {0xFFFFFFFFu, false, 0x00FFFFFFu, 0x12345678u, 0x12345678u},
        // The opaque format reads alpha 255 whatever is stored; 128 * 128 / 255 = 64.25.
        {0x00808080u, true, 0xFF80FF00u, 0xFF0000FFu, 0xFF408000u},
        // 1 * 1 / 255 rounds to 0: nothing drawn.
        {0x01FFFFFFu, false, 0x01FFFFFFu, 0xFF00FF00u, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReferenceBlend(c.texel, c.opaque, c.colour, c.old), c.expected) << c.texel;
    }
    // Two texels A B, and a source rectangle one texel wider on each side
    // and one row taller: A repeats to the left, B to the right, the row
    // below repeats the first. The position floors: 0.5 lands on 0, -0.5 on
    // -1, where the first column falls off the screen.
    Texture two;
    two.width = two.imageWidth = 2;
    two.height = two.imageHeight = 1;
    two.opaque = true;
    two.texels = {0xFFAA0000u, 0xFF00BB00u};
    constexpr uint32_t A = 0xFFAA0000u, B = 0xFF00BB00u, BLACK = 0xFF000000u;
    const struct {
        float x;
        std::vector<uint32_t> row;  // screen pixels 0 to 4
    } placements[] = {
        {0.5f, {A, A, B, B, BLACK}},
        {-0.5f, {A, B, B, BLACK, BLACK}},
    };
    for (const auto& placement : placements) {
        ReferenceBatch batch;
        ReferenceBegin(batch);
        ReferenceDraw(&batch, &two, {-1, 0, 3, 2}, placement.x, 10.0f, 0xFFFFFFFFu);
        for (int32_t y : {10, 11}) {
            const uint32_t* row = batch.pixels.data() + y * BACK_BUFFER_WIDTH;
            EXPECT_EQ(std::vector<uint32_t>(row, row + 5), placement.row)
                << placement.x << ", " << y;
        }
        EXPECT_EQ(batch.pixels[12 * BACK_BUFFER_WIDTH], BLACK);
        // A closed batch draws nothing.
        ReferenceEnd(batch);
        ReferenceDraw(&batch, &two, {0, 0, 2, 1}, 0, 0, 0xFFFFFFFFu);
        EXPECT_EQ(batch.pixels[0], BLACK);
    }
}

// A scripted run of the game: each frame composed by the batch, its draws
// recorded and replayed into the reference.
class ScriptedFrames : public testing::TestWithParam<uint32_t> {};

TEST_P(ScriptedFrames, MatchTheReference) {
    constexpr int FRAMES = 1000;
    const int32_t keys[] = {KEY_L, KEY_H, VK_RIGHT, VK_LEFT, KEY_X, KEY_K, VK_UP, KEY_J, VK_DOWN};
    std::mt19937 random(GetParam());
    GameFixture run;
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    std::vector<SpriteDrawCall> calls;
    display.spriteBatch->recorder = &calls;
    ReferenceBatch reference;
    std::set<std::pair<float, float>> places;
    int segment = 0;
    for (int frame = 0; frame < FRAMES; ++frame) {
        if (segment-- == 0) {
            // A few keys held for a few frames, now and then nothing.
            segment = int(random() % 40);
            run.keyboard.Release();
            for (int32_t key : keys) {
                if (random() % 4 == 0) {
                    run.keyboard.held |= FrameKeyOf(key);
                }
            }
        }
        calls.clear();
        RenderFrame(run.game, display);
        ASSERT_GT(calls.size(), 224u);
        places.insert({calls[224].x, calls[224].y});
        ReferenceClear(reference, COLOUR_CLEAR);
        ReferenceBegin(reference);
        for (const SpriteDrawCall& call : calls) {
            ReferenceDraw(&reference, call.texture, call.source, call.x, call.y, call.colour);
        }
        ReferenceEnd(reference);
        ASSERT_EQ(Difference(display.spriteBatch->backBuffer, reference.pixels), "")
            << "frame " << frame;
    }
    // The character went places: the run is not one frame over and over.
    EXPECT_GT(places.size(), 50u);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScriptedFrames, testing::Values(11u, 12u, 13u));

}  // namespace
