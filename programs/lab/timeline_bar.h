// The timeline under the stage area: the shown take as a bar from frame 0 to
// its last frame (the part it shares with the take it branches from
// dimmer), the newest takes in lanes under it from where they branch off to
// their ends, each labelled with its number, where takes branch, and the
// shown frame. Clicking or dragging
// on it seeks (LabPointer); a click on another take's lane shows that take.
#pragma once

#include <cstdint>

struct Lab;

// The timeline fills the canvas under the stage area, LAB_TIMELINE_HEIGHT
// rows (programs/lab/lab.h). The takes in lanes: this many, the newest
// with frames, the shown one among them; each lane keeps its take while
// another is shown, so a click never reorders them.
constexpr int32_t LAB_TIMELINE_LANES = 3;

// Draws the timeline into lab.canvas, with the frame number being typed (G)
// over it.
void DrawTimelineBar(Lab& lab);

// What the timeline has at canvas pixel (x, y): the take of the lane there
// (the shown one on its bar and between lanes) and the frame under x,
// clamped to the take's frames. take is 0 when (x, y) is off the timeline.
struct TimelineSpot {
    int32_t take = 0;
    int64_t frame = 0;
};
TimelineSpot TimelineSpotAt(const Lab& lab, int32_t x, int32_t y);
