/*
 * Explains why a route search never stood on a tile, and works out which tiles the start itself
 * stands on. A tile is first looked up in the search, then judged by the stage and the hit box
 * alone (StageReason), and then by how high any foot got in its column (HighestFeet); the first
 * reason that applies is the answer. Small switches turn a reason into its map letter, CSV name
 * and legend. The start's tiles come from the first record of the search's first level and can be
 * written back into the result as reached in 0 frames.
 */
#include "lib/sim/why_unreachable.h"

#include <cmath>
#include <limits>
#include <vector>

#include "game/player/stage.h"

namespace {

std::string Tile(int32_t column, int32_t row) {
    return std::to_string(column) + "," + std::to_string(row);
}

// The foot's column of a record, as StandingTile counts it.
int32_t FootColumn(const Player& p) {
    // floor rather than a bare cast, which would put a foot slightly left of the stage, at -0.5,
    // into column 0.
    return int32_t(std::floor((double(p.x) + (HIT_LEFT + HIT_RIGHT) / 2.0) / TILE_SIZE));
}

}  // namespace

// Needs no search. The checks run in order, foot range, surface, then room for the hit box, and
// the first that fails names the reason. WHY_UNPROVEN with no text means that the stage alone does
// not rule the tile out.
UnreachableReason StageReason(int32_t column, int32_t row, const Tuning& tuning) {
    UnreachableReason why;
    const int32_t half = (HIT_LEFT + HIT_RIGHT) / 2;
    why.footMin = int32_t(PLAYER_X_MIN) + half;
    why.footMax = int32_t(PLAYER_X_MAX) + half;
    // right is the tile's last pixel, not the next tile's first, so both comparisons below are
    // strict.
    const int32_t left = column * TILE_SIZE, right = left + TILE_SIZE - 1;
    if (right < why.footMin || left > why.footMax) {
        why.kind = WHY_FOOT_NEVER_THERE;
        why.text = "the foot never gets to column " + std::to_string(column) + ": x stays from " +
                   std::to_string(int32_t(PLAYER_X_MIN)) + " to " +
                   std::to_string(int32_t(PLAYER_X_MAX)) + ", so the foot stays from " +
                   std::to_string(why.footMin) + " to " + std::to_string(why.footMax);
        return why;
    }
    const int32_t code = TileAt(row, column);
    // A tile in row 0 has nothing above it to look up and counts as uncovered.
    const bool covered = row > 0 && IsSolidTile(TileAt(row - 1, column));
    if ((!IsSolidTile(code) && code != TILE_LADDER) || covered) {
        why.kind = WHY_NO_SURFACE;
        why.text = covered ? "no surface to stand on: the tile above, " + Tile(column, row - 1) +
                                 ", is solid too"
                           : "no surface to stand on: tile " + Tile(column, row) + " is empty";
        return why;
    }
    why.boxHeight = tuning.collision.hitBottom - tuning.collision.hitTop;
    // Climbs from the tile above to the nearest solid one, ending at -1 when the column is open to
    // the top. For row 10 with a block at row 7, rows 8 and 9 are free and the gap is (10 - 1 - 7)
    // = 2 tiles high.
    int32_t open = row - 1;
    while (open >= 0 && !IsSolidTile(TileAt(open, column))) {
        --open;
    }
    why.gap = open < 0 ? std::numeric_limits<int32_t>::max() : (row - 1 - open) * TILE_SIZE;
    // A gap exactly as high as the box still fits. The height comes from the tuning, so this
    // reason can change from one tuning to another.
    if (open >= 0 && why.gap < why.boxHeight) {
        why.kind = WHY_NO_FIT;
        why.gapRow = open;
        why.text = "the hit box (" + std::to_string(why.boxHeight) +
                   " pixels high) does not fit the " + std::to_string(why.gap) +
                   "-pixel gap between tile " + Tile(column, row) + " and the block " +
                   Tile(column, open) + " above it";
        return why;
    }
    why.kind = WHY_UNPROVEN;
    return why;
}

namespace {

// The highest foot (the least y) of any record of the search in each
// column; infinity where none got its foot there.
std::vector<double> HighestFeet(const RouteSearchResult& result) {
    std::vector<double> highest(STAGE_COLUMNS, std::numeric_limits<double>::infinity());
    for (const RouteLevel& level : result.levels) {
        for (const PackedRecord packed : level.records) {
            const Player p = UnpackRecord(packed);
            const int32_t column = FootColumn(p);
            if (column >= 0 && column < STAGE_COLUMNS) {
                // y grows downward, so the highest foot is the smallest y.
                highest[size_t(column)] =
                    std::min(highest[size_t(column)], double(p.y) + HIT_BOTTOM);
            }
        }
    }
    return highest;
}

// Shared by the single-tile and whole-map calls. feet holds the result of HighestFeet for the same
// search, or null to have it computed here; allKeys may be null when there is no second search to
// consult.
UnreachableReason Reason(const RouteSearchResult& result, int32_t column, int32_t row,
                         const Tuning& tuning, const RouteSearchResult* allKeys,
                         const std::vector<double>* feet) {
    if (row >= 0 && row < STAGE_ROWS && column >= 0 && column < STAGE_COLUMNS &&
        result.tiles[row][column].frame >= 0) {
        UnreachableReason why;
        why.kind = WHY_REACHED;
        return why;
    }
    UnreachableReason why = StageReason(column, row, tuning);
    // Only the no-surface reason gives way to the second search; a tile ruled out by foot range or
    // fit keeps that reason.
    if (why.kind == WHY_NO_SURFACE && allKeys != nullptr &&
        allKeys->tiles[row][column].frame >= 0) {
        why.kind = WHY_BOTH_DIRECTIONS;
        why.frames = allKeys->tiles[row][column].frame;
        why.text = "stood on only with both directions held: " + std::to_string(why.frames) +
                   " frames with all 32 key choices, in mid-air";
    }
    if (why.kind != WHY_UNPROVEN) {
        return why;
    }
    // Standing there puts the foot on the tile's top edge.
    const double highest =
        feet != nullptr ? (*feet)[size_t(column)] : HighestFeet(result)[size_t(column)];
    const double surface = double(row) * TILE_SIZE;
    // A foot level with the tile's top counts as high enough. Infinity is greater than any
    // surface, so columns no foot entered land here too, and must be told apart before the casts
    // to integers below.
    if (highest > surface) {
        why.kind = WHY_TOO_HIGH;
        if (std::isinf(highest)) {
            why.text = "no run gets its foot into column " + std::to_string(column);
        } else {
            // The cast drops the fraction: a foot at 100.75 over a top at 96 is 4 pixels short.
            why.shortBy = int32_t(highest - surface);
            why.text = "above the highest point any run reaches there: the foot gets to y " +
                       std::to_string(int64_t(highest)) + " in column " + std::to_string(column) +
                       ", " + std::to_string(why.shortBy) + " pixels below the tile's top (y " +
                       std::to_string(int64_t(surface)) + ")";
        }
        return why;
    }
    // The kind is still WHY_UNPROVEN from StageReason; only the text is added.
    why.text = "the foot gets high enough in column " + std::to_string(column) +
               " and the hit box fits, yet no route stands there";
    return why;
}

}  // namespace

UnreachableReason WhyUnreachable(const RouteSearchResult& result, int32_t column, int32_t row,
                                 const Tuning& tuning, const RouteSearchResult* allKeys) {
    return Reason(result, column, row, tuning, allKeys, nullptr);
}

// Scans the records once and shares the heights among the tiles, where calling WhyUnreachable for
// each would repeat the scan.
UnreachableMap WhyUnreachableEverywhere(const RouteSearchResult& result, const Tuning& tuning,
                                        const RouteSearchResult* allKeys) {
    UnreachableMap map;
    const std::vector<double> feet = HighestFeet(result);
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            map.tiles[row][column] = Reason(result, column, row, tuning, allKeys, &feet);
        }
    }
    return map;
}

// WHY_REACHED falls to the default and gives a blank. A new kind needs a case here and in the two
// name functions below, or it will look like a reached tile.
char UnreachableLetter(UnreachableKind kind) {
    switch (kind) {
        case WHY_FOOT_NEVER_THERE:
            return 'C';
        case WHY_NO_SURFACE:
            return 'S';
        case WHY_NO_FIT:
            return 'F';
        case WHY_TOO_HIGH:
            return 'H';
        case WHY_BOTH_DIRECTIONS:
            return 'B';
        case WHY_UNPROVEN:
            return '?';
        default:
            return ' ';
    }
}

const char* UnreachableCsvName(UnreachableKind kind) {
    switch (kind) {
        case WHY_FOOT_NEVER_THERE:
            return "column-never-reached";
        case WHY_NO_SURFACE:
            return "no-surface";
        case WHY_NO_FIT:
            return "box-does-not-fit";
        case WHY_TOO_HIGH:
            return "above-highest-foot";
        case WHY_BOTH_DIRECTIONS:
            return "both-directions";
        case WHY_UNPROVEN:
            return "not-proven";
        default:
            return "";
    }
}

const char* UnreachableLegendName(UnreachableKind kind) {
    switch (kind) {
        case WHY_FOOT_NEVER_THERE:
            return "NO FOOT THERE";
        case WHY_NO_SURFACE:
            return "NO SURFACE";
        case WHY_NO_FIT:
            return "BOX NO FIT";
        case WHY_TOO_HIGH:
            return "TOO HIGH";
        case WHY_BOTH_DIRECTIONS:
            return "LEFT+RIGHT";
        case WHY_UNPROVEN:
            return "NOT PROVEN";
        default:
            return "";
    }
}

// StandingTile settles the row; the columns then come from the width of the hit box, so a start
// across a tile border stands over several tiles.
bool StartStandsOver(const Player& start, int32_t column, int32_t row, const Tuning& tuning) {
    int32_t footColumn = 0, footRow = 0;
    if (!StandingTile(start, footColumn, footRow) || footRow != row) {
        return false;
    }
    const double left = double(start.x) + tuning.collision.hitLeft;
    const double right = double(start.x) + tuning.collision.hitRight;
    // Strict on both sides, so touching an edge is not enough: a box from 1.5 to 3 tiles covers
    // columns 1 and 2, but not 3.
    return column * TILE_SIZE < right && (column + 1) * TILE_SIZE > left;
}

// Lets a goal that is only a tile be met by the start record itself when its box stands over that
// tile. The start is checked once, here, and the returned test holds its own copies, so it does
// not depend on the arguments staying alive.
std::function<bool(const Player&)> GoalTestFrom(const RouteGoal& goal, const Player& start,
                                                const Tuning& tuning) {
    const bool atStart = goal.tile && !goal.box && !goal.state &&
                         StartStandsOver(start, goal.column, goal.row, tuning);
    return [goal, start, atStart](const Player& p) {
        return MeetsGoal(goal, p) || (atStart && SameRecord(p, start));
    };
}

std::vector<StageTile> StartTilesOf(const RouteSearchResult& result, const Tuning& tuning) {
    std::vector<StageTile> tiles;
    // A search without records has no start, and so no start tiles.
    if (result.levels.empty() || result.levels[0].records.empty()) {
        return tiles;
    }
    const Player start = UnpackRecord(result.levels[0].records[0]);
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            if (StartStandsOver(start, column, row, tuning)) {
                tiles.push_back({column, row});
            }
        }
    }
    return tiles;
}

// Changes the result in place, replacing any frame the search found for these tiles;
// WhyUnreachable then takes them as reached. StartTilesOf reads the records and not the tiles, so
// calling this twice does no more than calling it once.
void CountStartTiles(RouteSearchResult& result, const Tuning& tuning) {
    for (const StageTile& t : StartTilesOf(result, tuning)) {
        result.tiles[t.row][t.column] = RouteNode{0, 0};
    }
}
