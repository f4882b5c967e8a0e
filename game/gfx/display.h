// The Display record: the sprite batch that composes each frame and the four
// textures it draws from. The window and the screen that shows the frames
// belong to the platform.
#pragma once

#include <memory>

#include "game/gfx/sprite_batch.h"
#include "game/gfx/texture.h"

struct Display {
    std::unique_ptr<SpriteBatch> spriteBatch;
    std::unique_ptr<Texture> texMapChip;
    std::unique_ptr<Texture> texBlack;
    std::unique_ptr<Texture> texKestrel;
    std::unique_ptr<Texture> texGlyphs;
};

// Loads the four textures from the embedded bitmaps, in the order map chips,
// black, character, glyphs. A texture that fails to load stays null and that
// layer is simply not drawn.
void LoadTextures(Display& display);

// Replaces any existing sprite batch with a new, closed one.
void CreateSpriteBatch(Display& display);
