/*
 * Fills the Display record: two opaque textures without a colour key, two alpha textures each
 * keyed on its own background colour, and a sprite batch.
 */
#include "game/gfx/display.h"

namespace {

constexpr ColourKey KESTREL_BACKGROUND = {160, 255, 240};
constexpr ColourKey GLYPH_BACKGROUND = {0, 235, 219};

}  // namespace

void LoadTextures(Display& display) {
    display.texMapChip = LoadTextureFromResource("BMP_MAPCHIP", TEXTURE_OPAQUE, std::nullopt);
    display.texBlack = LoadTextureFromResource("BMP_BLACK", TEXTURE_OPAQUE, std::nullopt);
    display.texKestrel = LoadTextureFromResource("BMP_KESTREL", TEXTURE_ALPHA, KESTREL_BACKGROUND);
    display.texGlyphs = LoadTextureFromResource("BMP_TEXT", TEXTURE_ALPHA, GLYPH_BACKGROUND);
}

void CreateSpriteBatch(Display& display) {
    // The old batch dies here, so pointers to it dangle.
    display.spriteBatch = std::make_unique<SpriteBatch>();
}
