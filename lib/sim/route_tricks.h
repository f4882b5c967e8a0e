// The tricks of the rules a route uses, found by playing it and reading
// each frame's record against the one before: where a rule hands the route
// more than plain running and jumping would, and where it holds keys a
// person would not.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"

enum RouteTrickKind : int32_t {
    TRICK_KEEPS_RUN_COUNTER,  // a landing with a direction held runs on from the landing's counter
    TRICK_SKIPS_STARTUP,      // a take-off from a stand (or the start-up) that lands running
    TRICK_BOTH_DIRECTIONS,    // left and right held in one frame
    TRICK_MIDAIR_STAND,       // standing with nothing under the hit box
    TRICK_LADDER_LET_GO,      // off the ladder by the jump key
};

struct RouteTrick {
    RouteTrickKind kind;
    int32_t first, last;  // the frames (from 1) it spans; one frame for most
    std::string text;     // "frames 3-5: both directions held"
};

// "keeps the run counter", "skips the start-up", "both directions",
// "stands in mid-air", "lets go of the ladder".
const char* RouteTrickName(RouteTrickKind kind);

// The tricks of the route frameKeys[i] (held in frame i + 1) from start, in
// the order of their first frames; the frames are counted from offset + 1
// (the frames of a start script before the route).
std::vector<RouteTrick> FindRouteTricks(const Player& start, const std::vector<uint32_t>& frameKeys,
                                        const Tuning& tuning = DEFAULT_TUNING, int64_t offset = 0);
