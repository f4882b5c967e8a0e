// The drawing rules of the sprite batch.
#include "game/gfx/sprite_batch.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "game/gfx/texture.h"

namespace {

// A w by h texture inside a power-of-two one, filled by fill(x, y).
Texture MakeTexture(int32_t w, int32_t h, bool opaque, uint32_t (*fill)(int32_t, int32_t)) {
    Texture t;
    t.imageWidth = w;
    t.imageHeight = h;
    t.width = NextPowerOfTwo(w);
    t.height = NextPowerOfTwo(h);
    t.opaque = opaque;
    t.texels.assign(size_t(t.width) * t.height, opaque ? 0xFF000000u : 0u);
    for (int32_t y = 0; y < h; ++y) {
        for (int32_t x = 0; x < w; ++x) {
            t.texels[size_t(y) * t.width + x] = fill(x, y);
        }
    }
    return t;
}

// The pixel once everything issued so far has landed: ends the batch and,
// when it was open, opens it again for the draws that follow.
uint32_t Pixel(SpriteBatch& b, int32_t x, int32_t y) {
    const bool wasOpen = b.open;
    EndBatch(b);
    if (wasOpen) {
        BeginBatch(b);
    }
    return b.backBuffer[size_t(y) * BACK_BUFFER_WIDTH + x];
}

struct SpriteBatchTest : testing::Test {
    SpriteBatch batch;
    SpriteBatchTest() {
        ClearBackBuffer(batch, 0xFF000000u);
        BeginBatch(batch);
    }
};

TEST_F(SpriteBatchTest, DrawsTheSourceRectangleUnscaledAtThePosition) {
    const Texture t = MakeTexture(8, 8, true, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x) << 16 | uint32_t(y) << 8;
    });
    DrawSprite(&batch, &t, {2, 3, 5, 7}, 100, 50, 0xFFFFFFFFu);
    for (int32_t y = 0; y < 4; ++y) {
        for (int32_t x = 0; x < 3; ++x) {
            EXPECT_EQ(Pixel(batch, 100 + x, 50 + y),
                      0xFF000000u | uint32_t(2 + x) << 16 | uint32_t(3 + y) << 8);
        }
    }
    EXPECT_EQ(Pixel(batch, 99, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(batch, 103, 50), 0xFF000000u);
    EXPECT_EQ(Pixel(batch, 100, 54), 0xFF000000u);
}

TEST_F(SpriteBatchTest, ClipsAtEveryEdgeOfTheBackBuffer) {
    const Texture t = MakeTexture(16, 16, true, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    for (auto [x, y] :
         {std::pair{-8.0f, -8.0f}, {632.0f, 472.0f}, {-100.0f, 0.0f}, {700.0f, 0.0f}}) {
        DrawSprite(&batch, &t, {0, 0, 16, 16}, x, y, 0xFFFFFFFFu);
    }
    EXPECT_EQ(Pixel(batch, 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 7, 7), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 8, 8), 0xFF000000u);
    EXPECT_EQ(Pixel(batch, 639, 479), 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 631, 471), 0xFF000000u);
}

TEST_F(SpriteBatchTest, ClampsToTheEdgeTexelsPastTheTexture) {
    // A 4-wide texture whose last column is red: a 10-wide rectangle repeats it.
    const Texture t = MakeTexture(
        4, 4, true, [](int32_t x, int32_t) { return x == 3 ? 0xFFFF0000u : 0xFF00FF00u; });
    DrawSprite(&batch, &t, {0, 0, 10, 2}, 0, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 2, 0), 0xFF00FF00u);
    for (int32_t x = 3; x < 10; ++x) {
        EXPECT_EQ(Pixel(batch, x, 1), 0xFFFF0000u) << x;
    }
}

TEST_F(SpriteBatchTest, BlackImageWiderBandsStayBlackOverTheWholeWidth) {
    ClearBackBuffer(batch, 0xFF123456u);
    const Texture black = MakeTexture(512, 480, true, [](int32_t, int32_t) { return 0xFF000000u; });
    DrawSprite(&batch, &black, {0, 0, 640, 16}, 0, 0, 0xFFFFFFFFu);
    DrawSprite(&batch, &black, {0, 0, 640, 464}, 0, 464, 0xFFFFFFFFu);
    for (int32_t x = 0; x < 640; ++x) {
        ASSERT_EQ(Pixel(batch, x, 0), 0xFF000000u) << x;
        ASSERT_EQ(Pixel(batch, x, 15), 0xFF000000u) << x;
        ASSERT_EQ(Pixel(batch, x, 479), 0xFF000000u) << x;
    }
    EXPECT_EQ(Pixel(batch, 0, 16), 0xFF123456u);
    EXPECT_EQ(Pixel(batch, 639, 463), 0xFF123456u);
}

TEST_F(SpriteBatchTest, ModulatesAndBlendsByAlpha) {
    ClearBackBuffer(batch, 0xFF0000FFu);  // blue underneath
    const Texture t = MakeTexture(4, 1, false, [](int32_t x, int32_t) {
        const uint32_t texels[] = {0xFFFFFFFFu, 0x00000000u, 0x80FF0000u, 0xFF000000u};
        return texels[x];
    });
    DrawSprite(&batch, &t, {0, 0, 4, 1}, 0, 0, 0x8FFFFFFFu);
    // White at alpha 143: 255 * 143/255 + 255 * 112/255 in blue.
    EXPECT_EQ(Pixel(batch, 0, 0), 0xFF8F8FFFu);
    EXPECT_EQ(Pixel(batch, 1, 0), 0xFF0000FFu);  // transparent texel: unchanged
    // Red at alpha 128 * 143 / 255 = 72: red 72, blue 255 - 72.
    EXPECT_EQ(Pixel(batch, 2, 0), 0xFF4800B7u);
    EXPECT_EQ(Pixel(batch, 3, 0), 0xFF000070u);  // black at 143 darkens the blue
    // Opaque white draw colour leaves texels unchanged.
    DrawSprite(&batch, &t, {0, 0, 1, 1}, 10, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 10, 0), 0xFFFFFFFFu);
    // Colour channels modulate.
    DrawSprite(&batch, &t, {0, 0, 1, 1}, 11, 0, 0xFF80FF00u);
    EXPECT_EQ(Pixel(batch, 11, 0), 0xFF80FF00u);
}

TEST_F(SpriteBatchTest, LaterDrawsCoverEarlierOnes) {
    const Texture red = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFFFF0000u; });
    const Texture green = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFF00FF00u; });
    DrawSprite(&batch, &red, {0, 0, 4, 4}, 0, 0, 0xFFFFFFFFu);
    DrawSprite(&batch, &green, {0, 0, 4, 4}, 2, 2, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 1, 1), 0xFFFF0000u);
    EXPECT_EQ(Pixel(batch, 3, 3), 0xFF00FF00u);
}

TEST_F(SpriteBatchTest, NullTextureClosedBatchAndEmptyRectDrawNothing) {
    std::vector<SpriteDrawCall> calls;
    batch.recorder = &calls;
    const Texture t = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    DrawSprite(&batch, nullptr, {0, 0, 4, 4}, 0, 0, 0xFFFFFFFFu);
    DrawSprite(nullptr, &t, {0, 0, 4, 4}, 0, 0, 0xFFFFFFFFu);
    DrawSprite(&batch, &t, {4, 4, 4, 8}, 0, 0, 0xFFFFFFFFu);
    EndBatch(batch);
    DrawSprite(&batch, &t, {0, 0, 4, 4}, 0, 0, 0xFFFFFFFFu);
    for (uint32_t pixel : batch.backBuffer) {
        ASSERT_EQ(pixel, 0xFF000000u);
    }
    EXPECT_EQ(calls.size(), 1u);  // only the empty rectangle was issued to an open batch
}

TEST_F(SpriteBatchTest, OpaqueFastPathMatchesTheBlend) {
    // Row copies for opaque textures give the same pixels as the blend, with
    // clamping and clipping on all sides.
    Texture fast = MakeTexture(37, 23, true, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 11) << 8 | uint32_t(x ^ y);
    });
    Texture slow = fast;
    slow.opaque = false;
    SpriteBatch other;
    BeginBatch(other);
    for (auto [x, y] : {std::pair{-5.0f, -3.0f}, {620.0f, 470.0f}, {100.0f, 200.0f}}) {
        DrawSprite(&batch, &fast, {-3, 2, 45, 30}, x, y, 0xFFFFFFFFu);
        DrawSprite(&other, &slow, {-3, 2, 45, 30}, x, y, 0xFFFFFFFFu);
    }
    EndBatch(batch);
    EndBatch(other);
    EXPECT_EQ(batch.backBuffer, other.backBuffer);
}

// What a frame relies on: EndBatch lands every clear and draw issued since
// the last one, in order, whether the clear came inside the batch or before
// it was begun.
TEST_F(SpriteBatchTest, EndBatchLandsClearsAndDrawsInTheOrderIssued) {
    const Texture red = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFFFF0000u; });
    const Texture green = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFF00FF00u; });
    DrawSprite(&batch, &red, {0, 0, 4, 4}, 0, 0, 0xFFFFFFFFu);
    ClearBackBuffer(batch, 0xFF0000FFu);  // hides the red square
    DrawSprite(&batch, &green, {0, 0, 4, 4}, 2, 0, 0xFFFFFFFFu);
    EndBatch(batch);
    EXPECT_EQ(batch.backBuffer[0], 0xFF0000FFu);
    EXPECT_EQ(batch.backBuffer[2], 0xFF00FF00u);
    EXPECT_EQ(batch.backBuffer[6], 0xFF0000FFu);

    ClearBackBuffer(batch, 0xFF123456u);  // while closed
    BeginBatch(batch);
    EndBatch(batch);
    for (uint32_t pixel : batch.backBuffer) {
        ASSERT_EQ(pixel, 0xFF123456u);
    }
    // With nothing issued, EndBatch leaves what was written directly.
    batch.backBuffer[7] = 0x01020304u;
    EndBatch(batch);
    EXPECT_EQ(batch.backBuffer[7], 0x01020304u);
}

TEST_F(SpriteBatchTest, PositionsThatAreNotNumbersOrFarOffDrawNothing) {
    const Texture t = MakeTexture(4, 4, true, [](int32_t, int32_t) { return 0xFFFFFFFFu; });
    const float far[] = {std::nanf(""), INFINITY, -INFINITY, 1e30f, -1e30f, 3e9f, -3e9f};
    for (float position : far) {
        DrawSprite(&batch, &t, {0, 0, 4, 4}, position, 0, 0xFFFFFFFFu);
        DrawSprite(&batch, &t, {0, 0, 4, 4}, 0, position, 0xFFFFFFFFu);
    }
    EndBatch(batch);
    for (uint32_t pixel : batch.backBuffer) {
        ASSERT_EQ(pixel, 0xFF000000u);
    }
}

TEST_F(SpriteBatchTest, RectangleAcrossThe32BitRangeClampsWithoutOverflow) {
    // Texel column u lands on screen column u: column 0 shows the first
    // texel, every column right of it the clamped last one.
    const Texture t = MakeTexture(
        2, 1, true, [](int32_t x, int32_t) { return x == 0 ? 0xFFAA0000u : 0xFF00BB00u; });
    DrawSprite(&batch, &t, {INT32_MIN, 0, INT32_MAX, 1}, -2147483648.0f, 0, 0xFFFFFFFFu);
    EXPECT_EQ(Pixel(batch, 0, 0), 0xFFAA0000u);
    for (int32_t x = 1; x < BACK_BUFFER_WIDTH; ++x) {
        ASSERT_EQ(Pixel(batch, x, 0), 0xFF00BB00u) << x;
    }
    EXPECT_EQ(Pixel(batch, 0, 1), 0xFF000000u);
}

}  // namespace
