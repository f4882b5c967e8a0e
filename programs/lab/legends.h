// The legends: how the canvas is shown (whole scale or sharp), then the
// legend of each drawing that is on and has one (LAB_DRAWINGS): F2's colours, F3's states and
// marks, F4's steering choices and hold lengths, F5's tile codes, F6's standing map, F8's graph. In
// a column of their own right of the panel (or under the timeline), or in the compact panel of the
// narrow layout under the record.
#pragma once

#include <cstdint>
#include <string>

#include "lib/pictures/path_marks.h"
#include "platform/platform.h"
#include "programs/lab/canvas.h"
#include "programs/lab/lab_draw.h"

struct Lab;

// The legends' lines from y down, in the column from left.
struct LabLegendColumn {
    PathCanvas canvas;
    int32_t left = 0;
    int32_t y = 0;
    int32_t width = 0;     // the column's, for text that wraps
    Lab* noted = nullptr;  // where the lines drawn are noted (lab.legendLines)

    int32_t TextLeft() const { return left + 12; }  // right of a swatch
    void Head(const std::string& text) {
        y += 4;
        Draw(left, text, LAB_TEXT_HEAD);
    }
    // One entry: its swatch drawn by the caller at (left, y), then the text.
    void Entry(const std::string& text, uint32_t colour = LAB_TEXT) {
        Draw(TextLeft(), text, colour);
    }
    void Text(const std::string& text, uint32_t colour = LAB_TEXT) { Draw(left, text, colour); }
    // The line at (x, y), noted, and y on to the next.
    void Draw(int32_t x, const std::string& text, uint32_t colour);
};

// Draws the layout's legends' column (lab.layout.legends) into lab.canvas
// above canvas row bottom, over whatever was there; nothing where the
// layout has none. For F4 it reads the reach drawn this frame (lab.reach).
void DrawLabLegends(Lab& lab, int32_t bottom);

// The view line and the legends from area's top left down, each legend
// whole or not at all: where they do not all fit, those left out are named
// in the last lines ("no room: F4 F6"). Returns the canvas row under the
// last line drawn.
int32_t DrawLabLegendsIn(Lab& lab, const PixelRect& area);

// The row of LAB_DRAWINGS whose legend goes first (the one switched on last
// of those on with a legend), -1 where none is on.
int32_t LabFirstLegend(const Lab& lab);

// Whether DrawLabLegendsIn(lab, area) would draw the first legend; measured,
// drawn nowhere.
bool LabFirstLegendFits(Lab& lab, const PixelRect& area);
