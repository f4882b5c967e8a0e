// The lab's canvas: an ARGB picture the lab composes around and over the
// game's frame. Pixels are drawn with the path drawing's primitives
// (lib/pictures/path_marks.h) through StageView; here are only what the panels
// add to them: outlines and text in the tools' font (lib/pictures/font_3x5.h)
// drawn at a scale of 2.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lib/pictures/path_marks.h"

struct Canvas {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint32_t> pixels;  // width * height ARGB, row 0 at the top
};

void ResizeCanvas(Canvas& canvas, int32_t width, int32_t height);

// The canvas for the path drawing: playfield point (0, 16), the top left of
// the visible stage area, lands on canvas pixel (0, 0), at scale 1.
PathCanvas StageView(Canvas& canvas);

// A one-pixel frame just inside the rectangle, clipped to the canvas.
void OutlineRect(PathCanvas& canvas, int32_t x, int32_t y, int32_t width, int32_t height,
                 uint32_t colour);

// The panels' font: 3 by 5 glyphs of printable ASCII drawn at a scale of 2,
// so a glyph is 6 by 10 pixels and text advances 8 per character.
constexpr int32_t LAB_TEXT_ADVANCE = 8;

// Draws text with its top left at canvas pixel (x, y); bytes outside ASCII
// 32..126 leave a gap. Returns the x after the last character.
int32_t DrawLabText(PathCanvas& canvas, int32_t x, int32_t y, std::string_view text,
                    uint32_t colour);

// text broken into lines of at most columns characters: at spaces where it
// can, inside a word longer than a line where it must. Nothing is dropped
// but the spaces a line breaks at.
std::vector<std::string> WrapLabText(std::string_view text, size_t columns);
