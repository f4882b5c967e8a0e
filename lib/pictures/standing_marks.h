// A change of the movement's numbers drawn over a picture of the stage: the
// fewest frames to stand on each tile under two tunings (lib/sim/standing_change.h).
#pragma once

#include <string>

#include "lib/pictures/path_marks.h"
#include "lib/sim/standing_change.h"

// Over a picture of the stage (the canvas places playfield pixels): each
// tile stood on under either tuning framed in the colour of its change
// (green: became reachable, red: became unreachable, yellow: quicker, blue:
// slower, grey: the same), with its frames before and after, and a key.
void DrawStandingChanges(PathCanvas& canvas, const StandingFrames& before,
                         const StandingFrames& after, const std::string& beforeName,
                         const std::string& afterName);
