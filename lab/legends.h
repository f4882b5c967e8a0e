// The legends' column right of the panel: how the canvas is shown (whole
// scale or sharp), then a key to each drawing that is on: F2's colours,
// F3's states and marks, F4's steering choices and hold lengths, F5's tile
// codes, F6's standing map, F8's graph.
#pragma once

struct Lab;

// Draws the column into lab.canvas, over whatever was there. For F4 it
// reads the reach drawn this frame (lab.reach).
void DrawLabLegends(Lab& lab);
