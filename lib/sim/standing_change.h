// What a change of the movement's numbers does to the stage: for every tile,
// the fewest frames from a start to stand on it under one tuning and under
// another, and the tiles that became reachable, unreachable, or quicker or
// slower to reach, as text (lib/pictures/standing_marks.h draws it).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/stage.h"

// The fewest frames to stand on each tile; -1 for a tile never stood on.
struct StandingFrames {
    int32_t frames[STAGE_ROWS][STAGE_COLUMNS];
    StandingFrames();
};

struct RouteSearchResult;
struct Tuning;
// From a search's tiles, with the start's own tiles (those under its hit
// box, lib/sim/why_unreachable.h) counted as stood on in 0 frames: what
// every comparison of two tunings reads, as a map of one reads.
StandingFrames StandingFramesOf(const RouteSearchResult& result, const Tuning& tuning);

struct StandingChange {
    int32_t row, column;
    int32_t before, after;  // frames, -1 for never
};

// Every tile whose number differs, row by row from the top.
std::vector<StandingChange> StandingChanges(const StandingFrames& before,
                                            const StandingFrames& after);

// The report: one line per changed tile, then the counts. The names say
// which tuning is which.
std::string StandingChangesText(const StandingFrames& before, const StandingFrames& after,
                                const std::string& beforeName, const std::string& afterName);
