// What the lab draws over the game's frame and beside it.
#pragma once

#include <cstdint>

struct Lab;

// Colours of the drawings, ARGB.
constexpr uint32_t LAB_COLOUR_HIT_BOX = 0xFFFF3030u;
constexpr uint32_t LAB_COLOUR_PROBE_TILE = 0xFFFFE040u;
constexpr uint32_t LAB_COLOUR_PROBE_LADDER = 0xFF40FF60u;
constexpr uint32_t LAB_COLOUR_PROBE_OVERLAP = 0xFF9020FFu;
constexpr uint32_t LAB_COLOUR_GRID = 0x90FFFFFFu;
constexpr uint32_t LAB_COLOUR_TILE_CODE = 0xFFFFFFFFu;

// The stage area's drawings that are switched on, over the frame already
// copied into lab.canvas: grid, trail, reach, hit box and probes, help. The
// trail and the reach are the path drawing's (analysis/path_marks.h), in
// its colours by state.
void DrawLabDrawings(Lab& lab);

// The panels right of the stage area: time, the held keys as a pad, the
// record with names, the drawings' keys, the last message.
void DrawLabPanel(Lab& lab);
