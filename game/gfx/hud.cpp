#include "game/gfx/hud.h"

#include "game/gfx/sprite_batch.h"
#include "game/gfx/stage_draw.h"
#include "game/player/player.h"
#include "game/player/stage.h"
#include "game/player/states.h"

namespace {

constexpr int32_t GLYPH_SIZE = 16;
constexpr SourceRect BLANK_GLYPH = {240, 32, 256, 48};
constexpr int32_t NUMBER_COLUMN = 190;  // the units land one advance further, at 206

// The atlas cell of a byte, read as a signed byte: letters in rows 0 and 1,
// digits in row 4, the blank cell for everything else.
SourceRect GlyphCell(char byte) {
    // Bytes above 127 turn negative here and so end up blank.
    const int32_t value = static_cast<signed char>(byte);
    int32_t index;
    int32_t top;
    if (value >= 'A' && value <= 'Z') {
        index = value - 'A';
        top = 0;
    } else if (value >= '0' && value <= '9') {
        index = value - '0';
        top = 64;
    } else {
        return BLANK_GLYPH;
    }
    // 'Q' has index 16, so it wraps to left 0, top 16; '7' gives left 112, top 64.
    const int32_t left = index % 16 * GLYPH_SIZE;
    top += index / 16 * GLYPH_SIZE;
    return {left, top, left + GLYPH_SIZE, top + GLYPH_SIZE};
}

}  // namespace

void DrawGlyphText(SpriteBatch* batch, const Texture* texGlyphs, const char* text, int32_t x,
                   int32_t y) {
    for (const char* byte = text; *byte != '\0'; ++byte) {
        x += GLYPH_SIZE;  // the advance comes before the glyph
        // Only x is shifted from playfield to screen; y is already a screen row.
        DrawSprite(batch, texGlyphs, GlyphCell(*byte), static_cast<float>(x) + PLAYFIELD_SCREEN_X,
                   static_cast<float>(y), COLOUR_OVERLAY);
    }
}

void DrawNumber(SpriteBatch* batch, const Texture* texGlyphs, int32_t value, int32_t y) {
    // The loop below stops at 0 before drawing a digit, so zero needs its own case.
    if (value == 0) {
        DrawGlyphText(batch, texGlyphs, "0", NUMBER_COLUMN, y);
        return;
    }
    // Negative values draw nothing; digits go from the right.
    for (int32_t column = NUMBER_COLUMN; value > 0; value /= 10, column -= GLYPH_SIZE) {
        const char digit[2] = {static_cast<char>('0' + value % 10), '\0'};
        // 305 draws 5 at playfield x 206, 0 at 190 and 3 at 174.
        DrawGlyphText(batch, texGlyphs, digit, column, y);
    }
}

void DrawHud(SpriteBatch* batch, const Texture* texGlyphs, const Player& player) {
    DrawGlyphText(batch, texGlyphs, "X POS ", 0, 20);
    DrawNumber(batch, texGlyphs, Truncate(player.x) / TILE_SIZE, 20);
    DrawGlyphText(batch, texGlyphs, "Y POS ", 0, 36);
    DrawNumber(batch, texGlyphs, Truncate(player.y) / TILE_SIZE, 36);
    DrawGlyphText(batch, texGlyphs, "COUNTER", 0, 52);
    DrawNumber(batch, texGlyphs, player.counter, 52);
    DrawGlyphText(batch, texGlyphs, "KESTREL STATE", 0, 68);
    // With a null name the line shows its label alone.
    if (const char* name = StateName(player.state)) {
        DrawGlyphText(batch, texGlyphs, name, 240, 68);
    }
    DrawGlyphText(batch, texGlyphs, "KESTREL BEFORE STATE", 0, 84);
    if (const char* name = StateName(player.prevState)) {
        // The 20-byte label ends at 336 and the name's first glyph lands at 352, one cell on.
        DrawGlyphText(batch, texGlyphs, name, 336, 84);
    }
}
