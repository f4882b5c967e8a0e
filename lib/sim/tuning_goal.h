// What one step of a tuning value does: the tiles it makes reachable or
// unreachable, quicker or slower, and two figures of the jump.
#pragma once

#include <cstdint>
#include <string>

#include "game/player/tuning.h"
#include "lib/sim/standing_change.h"

// From the game's start, on the open test floor (lib/sim/jump_measure.h):
// the pixels the full jump rises (X held from a standstill), and the pixels
// a run jump carries (RIGHT held 40 frames, then X as well), from take-off
// to landing.
struct JumpFigures {
    int32_t apex = 0;
    int32_t runJump = 0;
};
JumpFigures MeasureJumps(const Tuning& tuning);

// How the fewest frames to stand on each tile moved from before to after.
struct StandingSummary {
    int32_t reachable = 0, unreachable = 0;  // tiles that became so
    int32_t quicker = 0, slower = 0;
    int32_t mostQuicker = 0, mostSlower = 0;  // frames, the largest change of each
};
StandingSummary SummarizeStanding(const StandingFrames& before, const StandingFrames& after);
