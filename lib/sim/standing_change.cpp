/*
 * Turns route searches into tables of the fewest frames to stand on each tile, and compares two
 * such tables. StandingFramesOf builds a table from one search, StandingChanges lists the tiles
 * where two tables disagree, and StandingChangesText prints that list with totals. A negative
 * count means never stood on, so the sign is tested before two counts are subtracted.
 */
#include "lib/sim/standing_change.h"

#include "lib/sim/route_search.h"
#include "lib/sim/why_unreachable.h"

// The array has no initializer of its own, and a stray 0 would read as stood on at the start.
StandingFrames::StandingFrames() {
    for (auto& row : frames) {
        for (int32_t& f : row) {
            f = -1;
        }
    }
}

std::vector<StandingChange> StandingChanges(const StandingFrames& before,
                                            const StandingFrames& after) {
    std::vector<StandingChange> changes;
    for (int32_t r = 0; r < STAGE_ROWS; ++r) {
        for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
            if (before.frames[r][c] != after.frames[r][c]) {
                changes.push_back({r, c, before.frames[r][c], after.frames[r][c]});
            }
        }
    }
    return changes;
}

std::string StandingChangesText(const StandingFrames& before, const StandingFrames& after,
                                const std::string& beforeName, const std::string& afterName) {
    const std::vector<StandingChange> changes = StandingChanges(before, after);
    std::string out =
        "fewest frames to stand on each tile, " + beforeName + " -> " + afterName + ":\n";
    // Counted over both whole tables, because tiles that did not change are missing from the list.
    int32_t stoodBefore = 0, stoodAfter = 0;
    for (int32_t r = 0; r < STAGE_ROWS; ++r) {
        for (int32_t c = 0; c < STAGE_COLUMNS; ++c) {
            stoodBefore += before.frames[r][c] >= 0 ? 1 : 0;
            stoodAfter += after.frames[r][c] >= 0 ? 1 : 0;
        }
    }
    for (const StandingChange& ch : changes) {
        out += "  column " + std::to_string(ch.column) + ", row " + std::to_string(ch.row) + ": ";
        // Both sides cannot be -1, since equal counts are not listed; the last branch therefore
        // has two real counts.
        if (ch.before < 0) {
            out += "became reachable, " + std::to_string(ch.after) + " frames\n";
        } else if (ch.after < 0) {
            out += "became unreachable (was " + std::to_string(ch.before) + " frames)\n";
        } else {
            const int32_t d = ch.after - ch.before;
            // to_string writes a minus but no plus: 30 to 34 ends in (+4), 30 to 25 in (-5).
            out += std::to_string(ch.before) + " -> " + std::to_string(ch.after) + " frames (" +
                   (d > 0 ? "+" : "") + std::to_string(d) + ")\n";
        }
    }
    if (changes.empty()) {
        out += "  no tile changed\n";
    }
    out += std::to_string(changes.size()) + " tiles changed; " + std::to_string(stoodBefore) +
           " stood on under " + beforeName + ", " + std::to_string(stoodAfter) + " under " +
           afterName + "\n";
    return out;
}

StandingFrames StandingFramesOf(const RouteSearchResult& result, const Tuning& tuning) {
    StandingFrames frames;
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            frames.frames[row][column] = result.tiles[row][column].frame;
        }
    }
    // After the copy, so that 0 replaces whatever the search noted for the start's tiles.
    for (const StageTile& t : StartTilesOf(result, tuning)) {
        frames.frames[t.row][t.column] = 0;
    }
    return frames;
}
