// The lab's route search: a target tile picked with P and the arrows or a
// click, the fastest route from the shown frame played as a new take
// (Return, or the click), and the map of the fewest frames to stand on each
// tile (F6).
#pragma once

#include <cstdint>

#include "analysis/path_marks.h"

struct Lab;

// P, and Return and the arrows while a target is picked: true when the
// control was the route's.
bool LabRouteControl(Lab& lab, int32_t control);

// A press of the pointer at canvas pixel (x, y) while a target is picked:
// on a tile of the stage area, that tile is the target and its route is
// played as Return plays it. True when the press was the route's.
bool LabRoutePointer(Lab& lab, int32_t x, int32_t y, int32_t phase);

// The stage tile under canvas pixel (x, y), through the stage area's view
// (StageView); false off the stage area or the stage.
bool StageTileAt(Lab& lab, int32_t x, int32_t y, int32_t& column, int32_t& row);

// Searches every record from the shown frame for the map drawing.
void SearchLabMap(Lab& lab);

// The map, over the stage area (the view of StageView).
void DrawLabMap(Lab& lab, PathCanvas& view);

// The target tile while it is picked.
void DrawLabRouteTarget(Lab& lab, PathCanvas& view);
