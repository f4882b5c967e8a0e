// The debug overlay: glyph lookup, numbers, the five lines and their pixels.
#include "game/gfx/hud.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frame/frame_sequence.h"
#include "game/gfx/display.h"
#include "game/player/player.h"
#include "game/player/states.h"
#include "test_support.h"

namespace {

// Draws overlay text into a sprite batch with a recorder attached and checks the recorded calls,
// then checks the blended pixels of one glyph in a rendered frame. HudTest turns the calls into
// Glyph entries; CellOf gives the atlas cell expected for a character, and Layout searches it
// backwards to recover the text. Expected positions are mostly playfield x, 64 less than the
// screen x in the calls. The call list keeps growing, so a test that draws repeatedly must clear
// it.
struct Glyph {
    int32_t left, top;  // atlas cell
    float x, y;         // screen position
};

struct HudTest : testing::Test {
    SpriteBatch batch;
    std::vector<SpriteDrawCall> calls;
    Texture atlas;  // any non-null texture: the calls are what is checked
    HudTest() {
        atlas.width = atlas.height = 256;
        atlas.texels.assign(256 * 256, 0u);
        batch.recorder = &calls;
        BeginBatch(batch);
    }
    // Checks on the way what all overlay glyphs share: the atlas, the overlay colour and a 16 by
    // 16 cell. These checks don't stop the conversion, so a wrong call still gets its entry.
    std::vector<Glyph> Glyphs() const {
        std::vector<Glyph> glyphs;
        for (const SpriteDrawCall& call : calls) {
            EXPECT_EQ(call.texture, &atlas);
            EXPECT_EQ(call.colour, COLOUR_OVERLAY);
            EXPECT_EQ(call.source.right - call.source.left, 16);
            EXPECT_EQ(call.source.bottom - call.source.top, 16);
            glyphs.push_back({call.source.left, call.source.top, call.x, call.y});
        }
        return glyphs;
    }
};

// The cell of a character in the atlas, as the overlay must address it.
std::pair<int32_t, int32_t> CellOf(char c) {
    if (c >= 'A' && c <= 'P')
        return {(c - 'A') * 16, 0};
    if (c >= 'Q' && c <= 'Z')
        return {(c - 'Q') * 16, 16};
    if (c >= '0' && c <= '9')
        return {(c - '0') * 16, 64};
    // Blanks, lower case, punctuation and bytes above 0x7F share this one cell.
    return {240, 32};
}

TEST_F(HudTest, TextAdvancesBeforeEachGlyphAndMapsBytes) {
    DrawGlyphText(&batch, &atlas, "AZ09 a:@[\x80\xff", 10, 30);
    const std::vector<Glyph> glyphs = Glyphs();
    // The bytes ':', '@' and '[' sit just outside the digit and letter ranges, so a range that is
    // off by one shows up here.
    const std::string text = "AZ09 a:@[\x80\xff";
    ASSERT_EQ(glyphs.size(), text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto [left, top] = CellOf(text[i]);
        EXPECT_EQ(glyphs[i].left, left) << i;
        EXPECT_EQ(glyphs[i].top, top) << i;
        // The advance comes before the glyph, so the first one lands at 10 + 16 + 64 = 90, not at
        // 74.
        EXPECT_EQ(glyphs[i].x, 10 + 16 * float(i + 1) + 64) << i;
        EXPECT_EQ(glyphs[i].y, 30.0f);
    }
}

TEST_F(HudTest, EmptyStringDrawsNothing) {
    DrawGlyphText(&batch, &atlas, "", 0, 0);
    EXPECT_TRUE(calls.empty());
}

struct NumberCase {
    int32_t value;
    std::vector<std::pair<char, float>> digits;  // digit and playfield x, in draw order
};

class DrawNumberTest : public HudTest, public testing::WithParamInterface<NumberCase> {};

TEST_P(DrawNumberTest, UnitsAt206DrawnFromTheRight) {
    const NumberCase c = GetParam();
    DrawNumber(&batch, &atlas, c.value, 52);
    const std::vector<Glyph> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), c.digits.size());
    for (size_t i = 0; i < glyphs.size(); ++i) {
        EXPECT_EQ(glyphs[i].left, CellOf(c.digits[i].first).first);
        EXPECT_EQ(glyphs[i].top, 64);
        EXPECT_EQ(glyphs[i].x, c.digits[i].second + 64);
        EXPECT_EQ(glyphs[i].y, 52.0f);
    }
}

// Digits run from the units leftwards in steps of 16. Zero still draws one digit, and a negative
// value draws nothing.
INSTANTIATE_TEST_SUITE_P(Cases, DrawNumberTest,
                         testing::Values(NumberCase{0, {{'0', 206}}}, NumberCase{7, {{'7', 206}}},
                                         NumberCase{10, {{'0', 206}, {'1', 190}}},
                                         NumberCase{123, {{'3', 206}, {'2', 190}, {'1', 174}}},
                                         NumberCase{-1, {}}, NumberCase{-123, {}}));

// The overlay as a list of (character, playfield x, y), blanks included.
std::vector<std::tuple<char, float, float>> Layout(const std::vector<Glyph>& glyphs) {
    std::vector<std::tuple<char, float, float>> out;
    for (const Glyph& g : glyphs) {
        char c = ' ';
        for (char k : std::string("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")) {
            // No two of these characters share a cell, so at most one matches; any other cell
            // stays a blank.
            if (CellOf(k) == std::pair{g.left, g.top}) {
                c = k;
            }
        }
        out.emplace_back(c, g.x - 64, g.y);
    }
    return out;
}

// Appends a line as DrawGlyphText lays it out from x.
void Line(std::vector<std::tuple<char, float, float>>& out, const std::string& text, float x,
          float y) {
    for (size_t i = 0; i < text.size(); ++i) {
        out.emplace_back(text[i], x + 16 * float(i + 1), y);
    }
}

TEST_F(HudTest, AtStartReadsTheFiveLines) {
    const Player player;
    DrawHud(&batch, &atlas, player);
    std::vector<std::tuple<char, float, float>> expected;
    Line(expected, "X POS ", 0, 20);
    // Line adds 16 before the first character, so 190 here means a digit at playfield x 206.
    Line(expected, "0", 190, 20);
    Line(expected, "Y POS ", 0, 36);
    Line(expected, "0", 190, 36);  // 10: the units first, then the tens to their left
    Line(expected, "1", 174, 36);
    Line(expected, "COUNTER", 0, 52);
    Line(expected, "0", 190, 52);
    Line(expected, "KESTREL STATE", 0, 68);
    Line(expected, "STOP", 240, 68);
    Line(expected, "KESTREL BEFORE STATE", 0, 84);
    Line(expected, "STOP", 336, 84);
    // The comparison covers draw order as well as position: each label comes before its value.
    EXPECT_EQ(Layout(Glyphs()), expected);
}

TEST_F(HudTest, StatesWithoutANameLeaveTheSpaceEmpty) {
    for (int32_t state : UnknownStates()) {
        EXPECT_EQ(StateName(state), nullptr) << state;
    }
    EXPECT_STREQ(StateName(STATE_RUN_LEFT), "RUN");
    EXPECT_STREQ(StateName(STATE_RUN_RIGHT), "RUN");
    EXPECT_STREQ(StateName(STATE_JUMP), "JUMP");
    EXPECT_STREQ(StateName(STATE_LADDER), "LADDER");
    Player player;
    // Neither 5 nor -3 has a name, so both state lines end after their label.
    player.state = 5;
    player.prevState = -3;
    DrawHud(&batch, &atlas, player);
    const size_t labels =
        std::string("X POS Y POS COUNTERKESTREL STATEKESTREL BEFORE STATE").size();
    // Blanks in the labels are drawn as glyphs too, so they count: 52 label characters and 4
    // digits make 56 calls.
    EXPECT_EQ(calls.size(), labels + 4);  // the labels and the digits 0, 0, 1, 0
}

TEST_F(HudTest, TileRowTruncatesTowardZero) {
    // Row -31 / 32 truncates to 0 and is shown, where rounding down would give -1. From -32 on the
    // row is negative and DrawNumber leaves the place empty.
    for (auto [y, shown] : {std::pair{-31.0f, std::string("0")},
                            {-1.0f, "0"},
                            {-32.0f, ""},
                            {-64.0f, ""},
                            {31.0f, "0"},
                            {32.0f, "1"}}) {
        calls.clear();
        Player player;
        player.y = y;
        DrawHud(&batch, &atlas, player);
        std::string digits;
        for (const auto& [c, x, row] : Layout(Glyphs())) {
            // The label "Y POS " ends at playfield x 96, so this bound keeps only the number's
            // digits, here the tens at 174 and the units at 206.
            if (row == 36 && x >= 174) {
                digits += c;
            }
        }
        EXPECT_EQ(digits, shown) << y;
    }
}

TEST(HudPixels, GlyphOverTheStageIsHalfTransparentWhiteWithShadow) {
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    ASSERT_NE(display.texGlyphs, nullptr);
    Game game;
    RenderFrame(game, display);
    // Compose the same frame without the overlay to see what lies under it.
    Display bare;
    LoadTextures(bare);
    CreateSpriteBatch(bare);
    // Without the glyph texture the frame is composed with no overlay, while stage and character
    // stay as they are.
    bare.texGlyphs.reset();
    Game bareGame;
    // Both games are fresh and take one frame, so the two pictures differ only by the overlay.
    RenderFrame(bareGame, bare);
    // The "X" of "X POS ": atlas cell (112, 16) at screen (80, 20).
    const Texture& atlas = *display.texGlyphs;
    int white = 0, shadow = 0;
    for (int32_t dy = 0; dy < 16; ++dy) {
        for (int32_t dx = 0; dx < 16; ++dx) {
            // Column 112 is ('X' - 'Q') * 16, and screen x 80 is the line's start 0 plus the
            // advance 16 plus the 64 of the left band.
            const uint32_t texel = atlas.texels[size_t(16 + dy) * atlas.width + 112 + dx];
            const size_t at = size_t(20 + dy) * BACK_BUFFER_WIDTH + 80 + dx;
            const uint32_t under = bare.spriteBatch->backBuffer[at];
            const uint32_t shown = display.spriteBatch->backBuffer[at];
            if (texel == 0) {
                ASSERT_EQ(shown, under) << dx << "," << dy;  // background: the stage shows
                continue;
            }
            // Shifts 0, 8 and 16 visit the three colour channels; the alpha byte is not compared.
            for (int shift = 0; shift <= 16; shift += 8) {
                const int32_t source = int32_t(texel >> shift & 0xFF);
                const int32_t old = int32_t(under >> shift & 0xFF);
                // The weights 143 and 112 add up to 255, and 127 rounds to nearest. Over an old
                // value of 219, a source of 255 gives 239 and a source of 0 gives 96.
                const int32_t expected = (source * 143 + old * 112 + 127) / 255;
                EXPECT_NEAR(int32_t(shown >> shift & 0xFF), expected, 1) << dx << "," << dy;
            }
            (texel == 0xFFFFFFFFu ? white : shadow)++;
        }
    }
    // An empty atlas cell would pass the loop without one blend being checked; these counts rule
    // that out.
    EXPECT_GT(white, 10);
    EXPECT_GT(shadow, 4);
}

}  // namespace
