// What a route search is asked for and what it answers: the goal, the
// nearest standing place when the goal cannot be reached, and how exact a
// person must be to follow a route (the leniency of each key change).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "lib/sim/route_search.h"

// Every condition that is set must hold at once.
struct RouteGoal {
    // Standing (STATE_STOP) on this tile, as StandingTile has it.
    bool tile = false;
    int32_t column = 0, row = 0;
    // The foot point (FootPoint: the middle of the hit box's bottom edge)
    // within this box of playfield pixels, edges included.
    bool box = false;
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    // In this state (a STATE_ value).
    bool state = false;
    int32_t stateValue = STATE_STOP;
};

bool HasGoal(const RouteGoal& goal);
bool MeetsGoal(const RouteGoal& goal, const Player& player);

// "stand on tile 3,4", "foot in 100,200..140,232 and in state JUMP".
std::string DescribeGoal(const RouteGoal& goal);

// The foot point of a record, in playfield pixels.
struct RouteFoot {
    float x, y;
};
RouteFoot FootOf(const Player& player);

// Of every standing record the search found, the one whose foot is nearest
// to the goal (its tile, or its box; ties go to fewer frames), and the tile
// it stands on. frame -1 when it stood nowhere.
struct StandingPlace {
    RouteNode node;
    int32_t column = -1, row = -1;
    double distance = 0.0;  // playfield pixels from the goal's area
};
StandingPlace NearestStandingPlace(const RouteSearchResult& result, const RouteGoal& goal);

// The first frame (1 to frameKeys.size()) after which the record run from
// start with frameKeys meets the goal; 0 when start meets it, -1 when none.
int32_t FirstFrameMeeting(const Player& start, const std::vector<uint32_t>& frameKeys,
                          const RouteGoal& goal, const Tuning& tuning = DEFAULT_TUNING);

// One change of keys in a route: from frame `frame` (counted from 1 after
// the start) the keys `after` are held instead of `before` (nothing is held
// before the route). The windows say from which frame to which frame the
// change may come while the goal is still met:
// - earliest..latest: in the route's frames, the other changes staying;
// - earliestMore..latestMore: in one frame more (the last keys held a frame
//   longer), the other changes staying or those after this one each coming
//   a frame later.
// Each window holds `frame`, and the runs on either side keep a frame.
struct KeyChange {
    int32_t frame = 0;
    uint32_t before = 0, after = 0;
    int32_t earliest = 0, latest = 0;          // the same number of frames
    int32_t earliestMore = 0, latestMore = 0;  // one frame more
};
// Every trial is played under tuning, as the route was found.
std::vector<KeyChange> RouteLeniency(const Player& start, const std::vector<uint32_t>& frameKeys,
                                     const RouteGoal& goal, const Tuning& tuning = DEFAULT_TUNING);
