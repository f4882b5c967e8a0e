// What the lab draws over the game's frame and beside it.
#pragma once

#include <cstdint>

struct Lab;

// The stage area's drawings that are switched on, over the frame already
// copied into lab.canvas: grid, trail, reach, hit box and probes, help. The
// trail and the reach are the path drawing's (analysis/path_marks.h), in
// its colours by state.
void DrawLabDrawings(Lab& lab);

// The panels right of the stage area: time, the held keys as a pad, the
// record with names, the drawings' keys, the last message.
void DrawLabPanel(Lab& lab);
