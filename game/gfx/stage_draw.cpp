/*
 * Turns stage tiles and character cells into DrawSprite calls, moving playfield x right by
 * PLAYFIELD_SCREEN_X. It keeps no state of its own, and the draws reach the back buffer only at
 * the batch's EndBatch.
 */
#include "game/gfx/stage_draw.h"

#include "game/gfx/sprite_batch.h"
#include "game/player/stage.h"

namespace {

constexpr int32_t MAP_CHIP_COLUMNS = 10;

}  // namespace

void DrawMap(SpriteBatch* batch, const Texture* texMapChip) {
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            const int32_t code = StageMap[row][column];
            // Codes count along the sheet's rows, ten to a row: code 23 is column 3 of row 2.
            const int32_t left = code % MAP_CHIP_COLUMNS * TILE_SIZE;
            const int32_t top = code / MAP_CHIP_COLUMNS * TILE_SIZE;
            const float x = static_cast<float>(column * TILE_SIZE) + PLAYFIELD_SCREEN_X;
            const float y = static_cast<float>(row * TILE_SIZE);
            DrawSprite(batch, texMapChip, {left, top, left + TILE_SIZE, top + TILE_SIZE}, x, y,
                       COLOUR_OPAQUE_WHITE);
        }
    }
}

void DrawCell(SpriteBatch* batch, const Texture* texture, uint32_t colour, int32_t cellX,
              int32_t cellY, int32_t cellW, int32_t cellH, float x, float y) {
    DrawSprite(batch, texture, {cellX, cellY, cellX + cellW, cellY + cellH}, x + PLAYFIELD_SCREEN_X,
               y, colour);
}
