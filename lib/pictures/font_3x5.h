// The tools' font: a 3 by 5 pixel glyph for each printable ASCII character,
// the space to the tilde, with lower case of its own. The path labels and
// the lab's panels draw their text with it.
#pragma once

#include <cstdint>

constexpr int32_t FONT_GLYPH_WIDTH = 3;
constexpr int32_t FONT_GLYPH_HEIGHT = 5;

// The glyph of byte: its rows from the top, one octal digit each, 4 the
// left column and 1 the right; null for a byte outside ASCII 32..126.
const char* FontGlyph(char byte);

// Whether the glyph's pixel at (column, row) is set; (0, 0) is the top left.
bool GlyphPixel(const char* glyph, int32_t column, int32_t row);
