// Why a tile cannot be stood on: the reasons a route search and the stage
// can prove, each with its figures. The tile is the one under the foot
// (StandingTile), as every route answer counts it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "game/player/stage.h"
#include "game/player/tuning.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"

enum UnreachableKind : int32_t {
    WHY_REACHED,           // the search stood there: no reason needed
    WHY_FOOT_NEVER_THERE,  // x is clamped, so the foot never gets to this column
    WHY_NO_SURFACE,        // nothing there to stand on: not solid, not a ladder
    WHY_NO_FIT,            // the hit box is taller than the open space above the surface
    WHY_TOO_HIGH,          // no record of the search gets its foot that high in the column
    WHY_BOTH_DIRECTIONS,   // stood on only with both directions held (the 32-choice search)
    WHY_UNPROVEN,          // high enough and room enough, yet never stood on
};

struct UnreachableReason {
    UnreachableKind kind = WHY_UNPROVEN;
    int32_t boxHeight = 0;  // WHY_NO_FIT: the hit box's height in pixels
    int32_t gap = 0;        // WHY_NO_FIT: the open pixels above the surface
    int32_t gapRow = -1;    // WHY_NO_FIT: the row of the solid tile that closes the gap
    int32_t shortBy = 0;    // WHY_TOO_HIGH: pixels the highest foot stays below the surface
    int32_t footMin = 0, footMax = 0;  // WHY_FOOT_NEVER_THERE: the foot's x range
    int32_t frames = -1;               // WHY_BOTH_DIRECTIONS: the fewest frames with all keys
    std::string text;                  // one line: "the hit box (56 pixels high) does not fit ..."
};

// The reasons the stage alone gives: WHY_FOOT_NEVER_THERE, WHY_NO_SURFACE
// (a tile covered by a solid one counts as none), WHY_NO_FIT; WHY_UNPROVEN
// when the stage allows standing there.
UnreachableReason StageReason(int32_t column, int32_t row, const Tuning& tuning);

// The reason for a tile the search never stood on. allKeys, when not null,
// is a search of the same start with ROUTE_KEYS_ALL; it decides between
// WHY_NO_SURFACE and WHY_BOTH_DIRECTIONS for a tile with no surface. The
// search must be complete for the reason to hold for every route.
UnreachableReason WhyUnreachable(const RouteSearchResult& result, int32_t column, int32_t row,
                                 const Tuning& tuning, const RouteSearchResult* allKeys = nullptr);

// Every tile's reason at once, for a map: the search's records are looked
// through once for the highest foot of each column.
struct UnreachableMap {
    UnreachableReason tiles[STAGE_ROWS][STAGE_COLUMNS];
};
UnreachableMap WhyUnreachableEverywhere(const RouteSearchResult& result, const Tuning& tuning,
                                        const RouteSearchResult* allKeys = nullptr);

// A kind's mark on a map ('S'), its name in a map's CSV ("no-surface") and
// in its legend ("NO SURFACE"); empty for WHY_REACHED.
char UnreachableLetter(UnreachableKind kind);
const char* UnreachableCsvName(UnreachableKind kind);
const char* UnreachableLegendName(UnreachableKind kind);

// True when the start stands and the tile is under its hit box's bottom
// edge: the game's start stands on tiles 0,12 and 1,12 though its foot is
// in 1,12. Such a tile is stood on in 0 frames.
bool StartStandsOver(const Player& start, int32_t column, int32_t row, const Tuning& tuning);
// A search's test of a goal from a start: the goal met, or, for a tile the
// start stands over though its foot is in the next one, the start itself.
std::function<bool(const Player&)> GoalTestFrom(const RouteGoal& goal, const Player& start,
                                                const Tuning& tuning);
// The tiles the result's start (its level 0) stands over.
struct StageTile {
    int32_t column, row;
};
std::vector<StageTile> StartTilesOf(const RouteSearchResult& result, const Tuning& tuning);
// Marks each of those tiles as stood on in 0 frames, by the start, so that
// a map says what a goal of that tile answers.
void CountStartTiles(RouteSearchResult& result, const Tuning& tuning);
