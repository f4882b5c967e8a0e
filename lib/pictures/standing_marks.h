// A change of the movement's numbers drawn over a picture of the stage: the
// fewest frames to stand on each tile under two tunings (lib/sim/standing_change.h).
#pragma once

#include <string>

#include "lib/pictures/path_marks.h"
#include "lib/sim/standing_change.h"

// Over a picture of the stage (the canvas places playfield pixels): each
// tile stood on under either tuning framed in the colour of its change
// (green: became reachable, red: became unreachable, yellow: quicker, blue:
// slower, grey: the same), with its frames before (top) and after (bottom).
void DrawStandingChanges(PathCanvas& canvas, const StandingFrames& before,
                         const StandingFrames& after);

// The key to those colours from (x, y) down, kept within width canvas
// pixels (the tunings' names cut with "..."); returns the y under it.
int32_t DrawStandingChangeKey(PathCanvas& canvas, const std::string& beforeName,
                              const std::string& afterName, int32_t x, int32_t y, int32_t width);

// The change map as kestrel-route --compare-tuning --map draws it on a
// canvas whose legends' column is left of the playfield: the tiles, and in
// the column how many changed and the key.
void DrawStandingChangePicture(PathCanvas& canvas, const StandingFrames& before,
                               const StandingFrames& after, const std::string& beforeName,
                               const std::string& afterName);
