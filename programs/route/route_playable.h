// The routes a person can play, answered over the graph of every record the
// search found: the fastest within a least window (--min-window), the price
// of each window (--curve), the fewest key changes (--fewest-changes) and the
// way through waypoints (--via).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"

// The largest least window asked for, and the end of --curve.
constexpr int32_t PLAYABLE_MOST_WINDOW = 64;

struct PlayableAsk {
    int32_t window = 1;
    bool curve = false;
    bool fewestChanges = false;
    std::vector<RouteGoal> via;  // tiles to stand on in turn before the goal
    int32_t maxFrames = -1;
    int32_t threads = 0;
};

bool PlayableAsked(const PlayableAsk& ask);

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
