// The fastest route that meets a series of goals in turn: stands on each
// waypoint, then meets the last goal. A search over the graph's records
// paired with how many of the goals are met, breadth first, so the route is
// the fewest frames over all ways through the waypoints, not the fastest way
// to each joined to the next.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/sim/route_graph.h"

struct WaypointRoute {
    bool found = false;
    std::vector<uint32_t> keys;  // each frame's keys from the start
    // legEnds[j]: the frame in which goal j was met (counted from the start).
    std::vector<int32_t> legEnds;
};

// meets[j]: the nodes that meet goal j (NodesMeeting). A goal met in the
// same frame as the one before it counts in that frame.
WaypointRoute SearchWaypointRoute(const RouteGraph& graph,
                                  const std::vector<std::vector<uint8_t>>& meets,
                                  int32_t maxFrames = -1);
