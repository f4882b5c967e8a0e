/*
 * Searches breadth first over pairs of a graph node and the number of goals met so far, one frame
 * per level, until a step meets the last goal. Each pair remembers the pair and the choice that
 * first reached it, so the keys are read backwards from the end and then reversed. The finished
 * keys are walked through the graph once more to learn the frame of each goal. Node 0 is the
 * start.
 */
#include "lib/sim/route_waypoints.h"

#include <algorithm>
#include <bit>

WaypointRoute SearchWaypointRoute(const RouteGraph& graph,
                                  const std::vector<std::vector<uint8_t>>& meets,
                                  int32_t maxFrames) {
    WaypointRoute route;
    const size_t count = graph.records.size();
    const uint32_t goals = uint32_t(meets.size());
    if (count == 0 || goals == 0) {
        return route;
    }
    // Goes on from met through each next goal the node meets and stops at the first it does not,
    // so a node that meets goal 1 but not goal 0 leaves met at 0.
    auto advance = [&](uint32_t node, uint32_t met) {
        while (met < goals && meets[met][node] != 0) {
            ++met;
        }
        return met;
    };
    // Per (met, node): the frame first reached, and where from.
    std::vector<int32_t> frames(goals * count, -1);
    // A pair sits at met * count + node: with 100 nodes, node 7 with 2 goals met is entry 207, and
    // dividing by 100 gives both back.
    std::vector<uint32_t> parent(goals * count, ROUTE_NO_NODE);
    std::vector<uint8_t> parentMet(goals * count, 0), choiceTo(goals * count, 0);
    const uint32_t startMet = advance(0, 0);
    std::vector<uint64_t> level, next;
    uint64_t end = ~uint64_t(0);  // the last (met, node) before the route's end
    uint32_t endChoice = 0;
    if (startMet == goals) {
        end = 0;
    } else {
        level.push_back(uint64_t(startMet) * count);
        frames[level.back()] = 0;
    }
    for (int32_t frame = 1;
         end == ~uint64_t(0) && !level.empty() && (maxFrames < 0 || frame <= maxFrames); ++frame) {
        next.clear();
        for (uint64_t at : level) {
            const uint32_t met = uint32_t(at / count);
            const uint32_t node = uint32_t(at % count);
            for (uint64_t e = graph.edgeBegin[node]; e < graph.edgeBegin[node + 1]; ++e) {
                const uint32_t child = graph.edgeChild[e];
                if (child == ROUTE_NO_NODE) {
                    continue;
                }
                const uint32_t childMet = advance(child, met);
                if (childMet == goals) {
                    // A pair with all goals met has no entry, since the arrays stop at goals *
                    // count, so it is kept as the pair before it and the last choice. The first
                    // one found stays.
                    if (end == ~uint64_t(0)) {
                        end = at;
                        endChoice = uint32_t(std::countr_zero(graph.edgeChoices[e]));
                    }
                    continue;
                }
                const uint64_t to = uint64_t(childMet) * count + child;
                // Levels go frame by frame, so the first arrival at a pair is also the earliest,
                // and later ones are dropped.
                if (frames[to] < 0) {
                    frames[to] = frame;
                    parent[to] = node;
                    parentMet[to] = uint8_t(met);
                    // The lowest set bit stands for the edge's choices: a mask of 0b0110 gives
                    // choice 1.
                    choiceTo[to] = uint8_t(std::countr_zero(graph.edgeChoices[e]));
                    next.push_back(to);
                }
            }
            if (end != ~uint64_t(0)) {
                break;
            }
        }
        level.swap(next);
    }
    if (end == ~uint64_t(0)) {
        return route;
    }
    route.found = true;
    if (startMet == goals) {
        route.legEnds.assign(goals, 0);
        return route;
    }
    route.keys.push_back(graph.choices[endChoice]);
    // The start pair is the one reached in frame 0, which ends the walk back.
    for (uint64_t at = end; frames[at] > 0; at = uint64_t(parentMet[at]) * count + parent[at]) {
        route.keys.push_back(graph.choices[choiceTo[at]]);
    }
    std::reverse(route.keys.begin(), route.keys.end());
    // Where each goal was met along it.
    route.legEnds.assign(goals, 0);
    uint32_t node = 0;
    uint32_t met = advance(0, 0);
    const std::vector<uint32_t>& choices = graph.choices;
    for (size_t f = 0; f < route.keys.size(); ++f) {
        const uint32_t choice =
            uint32_t(std::find(choices.begin(), choices.end(), route.keys[f]) - choices.begin());
        node = RouteChild(graph, node, choice);
        const uint32_t now = advance(node, met);
        // One frame can meet several goals: met going from 1 to 3 in frame 12 sets legEnds[1] and
        // legEnds[2] to 12. Goals met at the start keep 0.
        for (uint32_t g = met; g < now; ++g) {
            route.legEnds[g] = int32_t(f) + 1;
        }
        met = now;
    }
    return route;
}
