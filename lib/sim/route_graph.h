// Every record a route search found, as a graph: each record with the
// records one frame's keys lead to. The search keeps only the first way to
// each record; routes that must be easy to play, simple or pass through
// waypoints need the others too, and the fewest frames from any record to a
// goal.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/player/player.h"
#include "game/player/tuning.h"
#include "lib/sim/route_search.h"

constexpr uint32_t ROUTE_NO_NODE = 0xffffffffu;

struct RouteGraph {
    std::vector<uint32_t> choices;      // the key choices, as the search had them
    std::vector<PackedRecord> records;  // node n's record; the search's levels in order
    std::vector<int32_t> frames;        // node n's fewest frames from the start
    // Node n's distinct next records: edgeChild[e] for e in
    // edgeBegin[n]..edgeBegin[n+1], reached with the choices whose bits are
    // set in edgeChoices[e] (bit i: choices[i]). A record of the deepest
    // level of a cut-short search has no edges.
    std::vector<uint64_t> edgeBegin;
    std::vector<uint32_t> edgeChild;
    std::vector<uint32_t> edgeChoices;
    int32_t deepest = 0;  // the deepest level held
    bool complete = false;
    double seconds = 0.0;  // time to build the edges
};

// The nodes are the result's levels in order, node 0 the start.
RouteGraph BuildRouteGraph(const RouteSearchResult& result, const Tuning& tuning, int32_t threads);

// The node a choice leads to from a node; ROUTE_NO_NODE when it leads out of
// the graph.
uint32_t RouteChild(const RouteGraph& graph, uint32_t node, uint32_t choice);

// Whether each node's record meets a test.
std::vector<uint8_t> NodesMeeting(const RouteGraph& graph,
                                  const std::function<bool(const Player&)>& test);

// The fewest frames from each node to a node with target set (0 on one);
// -1 when none is reachable within the graph.
std::vector<int32_t> FramesToTargets(const RouteGraph& graph, const std::vector<uint8_t>& target,
                                     int32_t threads = 1);
