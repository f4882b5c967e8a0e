// The frame sequence: draw order, the stage and character placement, the
// borders and the composed pixels.
#include <gtest/gtest.h>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/gfx/hud.h"
#include "game/gfx/stage_draw.h"
#include "game/player/sheet_cells.h"
#include "game/player/stage.h"
#include "test_support.h"

namespace {

// A game with a real display record: textures, sprite batch, recorded draws.
struct FrameRig : GameFixture {
    Display display;
    std::vector<SpriteDrawCall> calls;
    FrameRig() {
        LoadTextures(display);
        CreateSpriteBatch(display);
        display.spriteBatch->recorder = &calls;
    }
    void Render() { RenderFrame(game, display); }
    uint32_t Pixel(int32_t x, int32_t y) const {
        return display.spriteBatch->backBuffer[size_t(y) * BACK_BUFFER_WIDTH + x];
    }
};

struct FrameTest : testing::Test, FrameRig {};

TEST_F(FrameTest, AllTexturesLoad) {
    EXPECT_NE(display.texMapChip, nullptr);
    EXPECT_NE(display.texBlack, nullptr);
    EXPECT_NE(display.texKestrel, nullptr);
    EXPECT_NE(display.texGlyphs, nullptr);
}

TEST_F(FrameTest, DrawsTilesThenCharacterThenOverlayThenBorders) {
    Render();
    ASSERT_GT(calls.size(), 224u + 1 + 4);
    for (int32_t i = 0; i < 224; ++i) {
        ASSERT_EQ(calls[i].texture, display.texMapChip.get()) << i;
        ASSERT_EQ(calls[i].colour, 0xFFFFFFFFu) << i;
    }
    // Tiles go row by row from the top left; code c is the chip at column
    // c % 10, row c / 10 of the sheet.
    const struct {
        int32_t index;
        SourceRect source;
        float x, y;
    } tiles[] = {
        {0, {0, 32, 32, 64}, 64, 0},         // row 0, column 0: sky (10)
        {32, {64, 0, 96, 32}, 64, 64},       // row 2, column 0: block (2)
        {60, {96, 0, 128, 32}, 448, 96},     // row 3, column 12: ladder (3)
        {169, {64, 0, 96, 32}, 352, 320},    // row 10, column 9: block
        {223, {128, 0, 160, 32}, 544, 416},  // row 13, column 15: ground (4)
    };
    for (const auto& t : tiles) {
        EXPECT_EQ(calls[t.index].source, t.source) << t.index;
        EXPECT_EQ(calls[t.index].x, t.x) << t.index;
        EXPECT_EQ(calls[t.index].y, t.y) << t.index;
    }
    const SpriteDrawCall& cell = calls[224];
    EXPECT_EQ(cell.texture, display.texKestrel.get());
    EXPECT_EQ(cell.source, (SourceRect{64, 0, 128, 64}));
    EXPECT_EQ(cell.x, 64.0f);
    EXPECT_EQ(cell.y, 324.0f);
    EXPECT_EQ(cell.colour, 0xFFFFFFFFu);
    const size_t borders = calls.size() - 4;
    for (size_t i = 225; i < borders; ++i) {
        EXPECT_EQ(calls[i].texture, display.texGlyphs.get());
    }
    const SourceRect bands[] = {
        {0, 0, 64, 480}, {0, 0, 64, 480}, {0, 0, 640, 16}, {0, 0, 640, 464}};
    const std::pair<float, float> at[] = {{0, 0}, {576, 0}, {0, 0}, {0, 464}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(calls[borders + i].texture, display.texBlack.get());
        EXPECT_EQ(calls[borders + i].source, bands[i]);
        EXPECT_EQ(calls[borders + i].x, at[i].first);
        EXPECT_EQ(calls[borders + i].y, at[i].second);
    }
}

TEST_F(FrameTest, BandsAreBlackAndTheVisibleAreaShowsTheStage) {
    Render();
    for (int32_t y = 0; y < 480; ++y) {
        for (int32_t x = 0; x < 640; ++x) {
            const bool band = x < 64 || x >= 576 || y < 16 || y >= 464;
            if (band) {
                ASSERT_EQ(Pixel(x, y), 0xFF000000u) << x << "," << y;
            }
        }
    }
    // Below the stage and above the bottom band the clear colour shows.
    for (int32_t x = 64; x < 576; ++x) {
        ASSERT_EQ(Pixel(x, 450), 0xFF000000u);
    }
    // Open sky far from the overlay and the character is the sky tile's colour.
    EXPECT_EQ(Pixel(500, 200), 0xFF00EBDBu);
}

TEST_F(FrameTest, CharacterBackgroundShowsTheStageThrough) {
    Render();
    const Texture& sheet = *display.texKestrel;
    int figure = 0;
    for (int32_t dy = 0; dy < 64; ++dy) {
        for (int32_t dx = 0; dx < 64; ++dx) {
            const uint32_t texel = sheet.texels[size_t(dy) * sheet.width + 64 + dx];
            const uint32_t shown = Pixel(64 + dx, 324 + dy);
            if (texel == 0) {
                // Sky above the floor, the floor block's picture from y 384 on.
                const int32_t row = (324 + dy) / 32;
                const int32_t code = StageMap[row][dx / 32];
                const Texture& chips = *display.texMapChip;
                const uint32_t tile =
                    chips.texels[size_t(code / 10 * 32 + (324 + dy) % 32) * chips.width +
                                 code % 10 * 32 + dx % 32];
                ASSERT_EQ(shown, tile) << dx << "," << dy;
            } else {
                ASSERT_EQ(shown, texel) << dx << "," << dy;
                ++figure;
            }
        }
    }
    EXPECT_GT(figure, 200);
}

TEST_F(FrameTest, CharacterAtTheRightLimitEndsAtTheRightEdge) {
    player().x = 448;
    Render();
    const SpriteDrawCall& cell = calls[224];
    EXPECT_EQ(cell.x + 64 - 1, 575.0f);
}

TEST(FrameWithoutSpriteBatch, OnlyStepsTheCharacter) {
    GameFixture f;
    Display display;  // no sprite batch, no textures
    f.keyboard.Hold({KEY_X});
    RenderFrame(f.game, display);
    EXPECT_EQ(f.player().state, STATE_JUMP);
    EXPECT_EQ(f.player().y, 323.0f);
}

// What a tool that shoots only some frames relies on: the picture composed
// from the record after the step is the frame's own.
TEST_F(FrameTest, ComposingFromTheRecordGivesTheFramesPixels) {
    Display later;
    LoadTextures(later);
    CreateSpriteBatch(later);
    for (int frame = 0; frame < 90; ++frame) {
        keyboard.held = frame < 40 ? KeysOf({KEY_L, KEY_X}) : KeysOf({KEY_H});
        Render();
        ComposeFrame(later, player());
        ASSERT_EQ(display.spriteBatch->backBuffer, later.spriteBatch->backBuffer) << frame;
    }
}

TEST(SpriteBatchLifetime, CreatingTwiceLeavesOneFreshBatch) {
    Display display;
    CreateSpriteBatch(display);
    SpriteBatch* first = display.spriteBatch.get();
    first->open = true;
    CreateSpriteBatch(display);
    ASSERT_NE(display.spriteBatch, nullptr);
    EXPECT_FALSE(display.spriteBatch->open);
}

TEST_F(FrameTest, SameKeysGiveTheSameFrames) {
    FrameRig other;
    for (int frame = 0; frame < 120; ++frame) {
        const FrameKeys keys = frame < 50 ? KeysOf({KEY_L, KEY_X}) : KeysOf({KEY_H});
        keyboard.held = keys;
        other.keyboard.held = keys;
        Render();
        other.Render();
        ASSERT_EQ(display.spriteBatch->backBuffer, other.display.spriteBatch->backBuffer) << frame;
    }
}

}  // namespace
