// The lab's canvas: an ARGB picture the lab composes around and over the
// game's frame, with the few primitives its panels and drawings need.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height ARGB, row 0 at the top
};

void ResizeCanvas(Canvas& canvas, int32_t width, int32_t height);

// Every primitive clips to the canvas. Colours are ARGB; their alpha blends
// them over what is there (0xFF replaces it).
void BlendPixel(Canvas& canvas, int32_t x, int32_t y, uint32_t colour);
void FillRect(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t colour);
void OutlineRect(Canvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t colour);

// The lab's small font: 3 by 5 glyphs of printable ASCII drawn at a scale
// of 2, so a glyph is 6 by 10 pixels and text advances 8 per character.
constexpr int32_t LAB_TEXT_ADVANCE = 8;
constexpr int32_t LAB_TEXT_HEIGHT = 10;

// Draws text with its top left at (x, y); bytes outside ASCII 32..126 leave
// a gap. Returns the x after the last character.
int32_t DrawLabText(Canvas& canvas, int32_t x, int32_t y, std::string_view text, uint32_t colour);
