// What the lab draws over the game's frame and beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Lab;

// Colours of the stage area's own drawings, ARGB (the trail's and the
// reach's are the path drawing's).
constexpr uint32_t LAB_COLOUR_HIT_BOX = 0xFFFF3030u;
constexpr uint32_t LAB_COLOUR_PROBE_TILE = 0xFFFFE040u;
constexpr uint32_t LAB_COLOUR_PROBE_LADDER = 0xFF40FF60u;
constexpr uint32_t LAB_COLOUR_PROBE_OVERLAP = 0xFF9020FFu;
constexpr uint32_t LAB_COLOUR_GRID = 0x90FFFFFFu;
constexpr uint32_t LAB_COLOUR_TILE_CODE = 0xFFFFFFFFu;

// The panels' text colours.
constexpr uint32_t LAB_TEXT = 0xFFE0E0E0u;
constexpr uint32_t LAB_TEXT_DIM = 0xFF808080u;
constexpr uint32_t LAB_TEXT_HEAD = 0xFF60C0FFu;
constexpr int32_t LAB_LINE = 12;  // the panels' line pitch

// The stage area's drawings that are switched on (LAB_DRAWINGS, in their
// layers), over the frame already copied into lab.canvas. The trail and the
// reach are the path drawing's (lib/pictures/path_marks.h), in its colours
// by state.
void DrawLabDrawings(Lab& lab);

// The help's lines (F1): the controls', each drawing's among them.
std::vector<std::string> LabHelpLines();

// The panels right of the stage area: time, the held keys as a pad, the
// record with names, the drawings' keys, the last message.
void DrawLabPanel(Lab& lab);
