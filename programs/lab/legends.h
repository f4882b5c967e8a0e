// The legends: how the canvas is shown (whole scale or sharp), then a key to
// each drawing that is on: F2's colours, F3's states and marks, F4's
// steering choices and hold lengths, F5's tile codes, F6's standing map,
// F8's graph. In a column of their own right of the panel (or under the
// timeline), or in the compact panel of the narrow layout under the record.
#pragma once

#include <cstdint>

#include "platform/platform.h"

struct Lab;

// Draws the layout's legends' column (lab.layout.legends) into lab.canvas
// above canvas row bottom, over whatever was there; nothing where the
// layout has none. For F4 it reads the reach drawn this frame (lab.reach).
void DrawLabLegends(Lab& lab, int32_t bottom);

// The view line and the legends from area's top left down, each legend
// whole or not at all: where they do not all fit, those left out are named
// in the last lines ("no room: F4 F6"). Returns the canvas row under the
// last line drawn.
int32_t DrawLabLegendsIn(Lab& lab, const PixelRect& area);
