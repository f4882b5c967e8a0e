// kestrel-route's text of the routes a person can play (lib/sim/route_playable.h):
// the fastest within a least window (--min-window), the price of each window
// (--curve), the fewest key changes (--fewest-changes) and the way through
// waypoints (--via).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/sim/route_playable.h"

struct PlayableAnswer {
    bool found = false;
    std::vector<uint32_t> keys;  // the route, each frame's keys
    std::string text;            // printed before the route
    std::string error;           // a search that stopped short
};

// result: a complete search (or one cut at --max-frames) from the start.
// fromFrame numbers the frames as the game does.
PlayableAnswer AnswerPlayable(const RouteSearchResult& result, const RouteGoal& goal,
                              const Tuning& tuning, const PlayableAsk& ask, int64_t fromFrame);
