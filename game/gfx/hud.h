// The debug overlay: five lines of state drawn from the glyph atlas.
#pragma once

#include <cstdint>

struct Player;
struct SpriteBatch;
struct Texture;

constexpr uint32_t COLOUR_OVERLAY = 0x8FFFFFFFu;

// One glyph per byte; the advance of 16 comes before each glyph.
void DrawGlyphText(SpriteBatch* batch, const Texture* texGlyphs, const char* text, int32_t x,
                   int32_t y);

// A non-negative value right-aligned with its units at playfield x 206.
void DrawNumber(SpriteBatch* batch, const Texture* texGlyphs, int32_t value, int32_t y);

// The five lines: tile column, tile row, counter, state, state before.
void DrawHud(SpriteBatch* batch, const Texture* texGlyphs, const Player& player);
