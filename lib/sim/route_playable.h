// The routes a person can play, answered over the graph of every record a
// search found: the fastest within a least window, the price of each window
// (the curve), the fewest key changes and the way through waypoints. The
// graph is built here and freed before the answer returns; kestrel-route
// prints the answer and the lab plays it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "game/player/tuning.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"

// The largest least window asked for, and the end of the curve.
constexpr int32_t PLAYABLE_MOST_WINDOW = 64;
// The states each window search of the curve keeps (LenientRouteOptions's
// maxStates): beyond them it gives the route it has and a lower bound.
constexpr int64_t PLAYABLE_CURVE_STATES = 300'000;

struct PlayableAsk {
    int32_t window = 1;
    bool curve = false;
    bool fewestChanges = false;
    std::vector<RouteGoal> via;  // tiles to stand on in turn before the goal
    int32_t maxFrames = -1;
    int32_t threads = 0;
    // Looked at between the searches over the graph: once set, the answer
    // comes back cancelled as soon as the one under way ends.
    const std::atomic<bool>* cancel = nullptr;
};

bool PlayableAsked(const PlayableAsk& ask);

struct PlayableCurvePoint {
    int32_t window = 0;  // K
    int32_t frames = 0;  // the frames of the route found at K: the fewest when proven
    // Below this many frames no route at K lies; frames itself when the
    // search proved its route the fastest.
    int32_t atLeast = 0;
    int64_t states = 0;  // states the window search held
};

struct PlayableRoutes {
    bool reachable = false;  // the goal is reached at all (through the waypoints, with them)
    int32_t fastest = -1;    // the fewest frames at K = 1; -1 with waypoints or none
    // With ask.curve: the fewest frames at K = 1, 2, ... while a route
    // reaches the goal (where the search stopped short, the route it had
    // and the frames below which none lies). It ends at window curveEnd:
    // none within curveNoneWithin frames, or the search stopped short with
    // no route (curveError, with its proven lower bound); curveEnd is 0
    // when it reached PLAYABLE_MOST_WINDOW or was cancelled.
    std::vector<PlayableCurvePoint> curve;
    int32_t curveEnd = 0;
    int32_t curveNoneWithin = 0;
    std::string curveError;
    // The route at ask.window (or through ask.via in the fewest frames).
    bool found = false;
    std::vector<uint32_t> keys;  // each frame's keys from the start
    int32_t changes = 0;         // changes of keys in it
    // The route is the fastest at ask.window (the simplest of those, asked
    // for); when not, atLeast frames is all that is proven.
    bool proven = true;
    int32_t atLeast = 0;
    int32_t noneWithin = 0;        // not found: none within this many frames
    std::vector<int32_t> legEnds;  // with waypoints: the frame each was met in, the goal last
    // The search at ask.window stopped short: with found, after finding
    // the route in keys.
    std::string error;
    bool cancelled = false;
};

// result: a complete search (or one cut at maxFrames) from the start, not
// stopped at the goal.
PlayableRoutes SolvePlayable(const RouteSearchResult& result, const RouteGoal& goal,
                             const Tuning& tuning, const PlayableAsk& ask);
