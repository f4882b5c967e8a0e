/*
 * Sums up a tuning as two jump figures in whole pixels, and a pair of standing tables as counts of
 * the changed tiles, sorted by how they changed.
 */
#include "lib/sim/tuning_goal.h"

#include <algorithm>
#include <cmath>

#include "lib/sim/jump_measure.h"

JumpFigures MeasureJumps(const Tuning& tuning) {
    const JumpMeasure full = MeasureJump(tuning, JumpKeys(JUMP_FULL), &OpenFloorTiles());
    const JumpMeasure run = MeasureJump(tuning, JumpKeys(JUMP_RUNNING), &OpenFloorTiles());
    // Rounded to the nearest pixel, so apexes of 60.2 and 60.4 both give 60 and show no change.
    return {int32_t(std::lround(full.apex)), int32_t(std::lround(run.distance))};
}

StandingSummary SummarizeStanding(const StandingFrames& before, const StandingFrames& after) {
    StandingSummary s;
    for (const StandingChange& c : StandingChanges(before, after)) {
        // The -1 cases go first; otherwise a lost tile, 40 to -1, would count as 41 frames
        // quicker.
        if (c.before < 0) {
            ++s.reachable;
        } else if (c.after < 0) {
            ++s.unreachable;
        } else if (c.after < c.before) {
            ++s.quicker;
            s.mostQuicker = std::max(s.mostQuicker, c.before - c.after);
        } else {
            ++s.slower;
            s.mostSlower = std::max(s.mostSlower, c.after - c.before);
        }
    }
    return s;
}
