// Drawing the stage and the character's current cell.
#pragma once

#include <cstdint>

struct SpriteBatch;
struct Texture;

// Playfield point (x, y) lands at back-buffer point (x + 64, y).
constexpr int32_t PLAYFIELD_SCREEN_X = 64;

// Draws the 224 tiles of the stage, row by row, from the map-chip sheet.
void DrawMap(SpriteBatch* batch, const Texture* texMapChip);

// Draws the sheet rectangle (cellX, cellY, cellW, cellH) at playfield (x, y).
void DrawCell(SpriteBatch* batch, const Texture* texture, uint32_t colour, int32_t cellX,
              int32_t cellY, int32_t cellW, int32_t cellH, float x, float y);
