// The lab's route search: a target tile picked with P and the arrows, the
// fastest route from the shown frame played as a new take (Return), and the
// map of the fewest frames to stand on each tile (F6).
#pragma once

#include <cstdint>

#include "analysis/path_marks.h"

struct Lab;

// P, and Return and the arrows while a target is picked: true when the
// control was the route's.
bool LabRouteControl(Lab& lab, int32_t control);

// Searches every record from the shown frame for the map drawing.
void SearchLabMap(Lab& lab);

// The map, over the stage area (the view of StageView).
void DrawLabMap(Lab& lab, PathCanvas& view);

// The target tile while it is picked.
void DrawLabRouteTarget(Lab& lab, PathCanvas& view);
