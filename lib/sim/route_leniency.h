// Routes a person can play: the fastest route in which every change of keys
// may come anywhere in a window of at least K frames, and among those one
// with the fewest changes of keys.
//
// The window is the one RouteLeniency measures: change i may move alone to
// any frame of the window, between the changes beside it (the runs on either
// side keep a frame; the first change may move to frame 1), and the goal is
// still met within the route's frames. The route itself first meets the goal
// in its last frame.
//
// The search is exact over the graph's records. Its state is the route's
// record with everything a window still depends on: the keys held, the
// records of the current run's last K-1 frames (where a change moved earlier
// starts), the records of every moved change that has not met the goal yet
// (each follows the route's own keys from its moved frame on), those of a
// change moved later that still hold the keys before it, and how many frames
// the current keys must still be held. It is searched in order of frames
// plus the most frames any of those records still needs to the goal (a lower
// bound that never falls by more than one a frame), then of key changes: the
// first state that ends is the fewest frames and, among those, the fewest
// changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "lib/sim/route_graph.h"

struct LenientRouteOptions {
    int32_t window = 1;          // K: the least window of every change
    bool fewestChanges = false;  // among the fewest frames, the fewest changes
    int32_t maxFrames = -1;      // no route longer; -1: the graph's deepest level twice over
    // Stops short beyond this many states (each under 1 KB).
    int64_t maxStates = 2'000'000;
    // States the beam that finds a first route keeps each frame; 0: none.
    int32_t beamWidth = 2000;
    // Looked at every frame of the beam and every few thousand states:
    // once set, the search ends with nothing found.
    const std::atomic<bool>* cancel = nullptr;
    const std::atomic<bool>* cancelToo = nullptr;  // another such flag
};

struct LenientRoute {
    bool found = false;
    // The route is the fastest (or, asked for, the simplest of those), or
    // there is none: every state that could beat it was searched.
    bool proven = false;
    int32_t lowerBound = -1;     // no such route has fewer frames
    std::vector<uint32_t> keys;  // each frame's keys from the start
    int32_t changes = 0;         // changes of keys in it
    int64_t states = 0;          // states the search held
    double seconds = 0.0;
    // Empty unless the search stopped short (maxStates); keys may then
    // hold a route that meets the windows, not proven the fastest.
    std::string error;
    bool cancelled = false;
};

// targets: the nodes that meet the goal (NodesMeeting); toTargets: the
// fewest frames from each node to one (FramesToTargets).
LenientRoute SearchLenientRoute(const RouteGraph& graph, const std::vector<uint8_t>& targets,
                                const std::vector<int32_t>& toTargets,
                                const LenientRouteOptions& options);

// The number of changes of keys in a route (nothing is held before it).
int32_t KeyChangeCount(const std::vector<uint32_t>& keys);
