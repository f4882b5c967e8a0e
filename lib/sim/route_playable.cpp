#include "lib/sim/route_playable.h"

#include <algorithm>
#include <thread>

#include "lib/sim/route_graph.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_waypoints.h"

bool PlayableAsked(const PlayableAsk& ask) {
    return ask.window > 1 || ask.curve || ask.fewestChanges || !ask.via.empty();
}

namespace {

bool Cancelled(const PlayableAsk& ask) {
    return ask.cancel != nullptr && ask.cancel->load();
}

// The longest route a window search looks at: its own cap.
int32_t SearchedFrames(const RouteGraph& graph, int32_t maxFrames) {
    return maxFrames >= 0 ? maxFrames : graph.complete ? 2 * graph.deepest : graph.deepest;
}

}  // namespace

PlayableRoutes SolvePlayable(const RouteSearchResult& result, const RouteGoal& goal,
                             const Tuning& tuning, const PlayableAsk& ask) {
    PlayableRoutes answer;
    if (Cancelled(ask)) {
        answer.cancelled = true;
        return answer;
    }
    const RouteGraph graph = BuildRouteGraph(result, tuning, ask.threads);
    std::vector<uint8_t> targets =
        NodesMeeting(graph, [&goal](const Player& p) { return MeetsGoal(goal, p); });
    if (!ask.via.empty()) {
        std::vector<std::vector<uint8_t>> meets;
        for (const RouteGoal& waypoint : ask.via) {
            meets.push_back(NodesMeeting(
                graph, [&waypoint](const Player& p) { return MeetsGoal(waypoint, p); }));
        }
        meets.push_back(std::move(targets));
        if (Cancelled(ask)) {
            answer.cancelled = true;
            return answer;
        }
        WaypointRoute route = SearchWaypointRoute(graph, meets, ask.maxFrames);
        answer.reachable = answer.found = route.found;
        answer.keys = std::move(route.keys);
        answer.changes = KeyChangeCount(answer.keys);
        answer.legEnds = std::move(route.legEnds);
        answer.noneWithin = SearchedFrames(graph, ask.maxFrames);
        return answer;
    }
    const std::vector<int32_t> toTargets = FramesToTargets(graph, targets);
    answer.fastest = toTargets[0];
    answer.reachable = toTargets[0] >= 0;
    if (!answer.reachable) {
        answer.noneWithin = SearchedFrames(graph, ask.maxFrames);
        return answer;
    }
    LenientRouteOptions options;
    options.maxFrames = ask.maxFrames;
    options.cancel = ask.cancel;
    if (ask.curve) {
        // The windows are searched side by side, a batch of them at a time,
        // over the one graph; each search keeps fewer states than one asked
        // alone, so a batch fits in memory.
        const int32_t threads = RouteThreads(ask.threads);
        for (int32_t first = 1; first <= PLAYABLE_MOST_WINDOW && answer.curveEnd == 0;
             first += threads) {
            if (Cancelled(ask)) {
                answer.cancelled = true;
                return answer;
            }
            const int32_t last = std::min(PLAYABLE_MOST_WINDOW, first + threads - 1);
            std::vector<LenientRoute> routes(size_t(last - first + 1));
            std::vector<std::thread> workers;
            for (int32_t k = first; k <= last; ++k) {
                workers.emplace_back([&, k] {
                    LenientRouteOptions at = options;
                    at.window = k;
                    at.maxStates = PLAYABLE_CURVE_STATES;
                    routes[size_t(k - first)] = SearchLenientRoute(graph, targets, toTargets, at);
                });
            }
            for (std::thread& worker : workers) {
                worker.join();
            }
            if (Cancelled(ask)) {
                answer.cancelled = true;
                return answer;
            }
            for (int32_t k = first; k <= last; ++k) {
                const LenientRoute& route = routes[size_t(k - first)];
                if (!route.found) {
                    answer.curveEnd = k;
                    answer.curveError = route.error;
                    answer.curveNoneWithin = SearchedFrames(graph, options.maxFrames);
                    break;
                }
                answer.curve.push_back(
                    {k, int32_t(route.keys.size()),
                     route.proven ? int32_t(route.keys.size()) : route.lowerBound, route.states});
            }
        }
    }
    if (Cancelled(ask)) {
        answer.cancelled = true;
        return answer;
    }
    options.window = ask.window;
    options.fewestChanges = ask.fewestChanges;
    LenientRoute route = SearchLenientRoute(graph, targets, toTargets, options);
    if (route.cancelled) {
        answer.cancelled = true;
        return answer;
    }
    answer.error = std::move(route.error);
    answer.found = route.found;
    answer.keys = std::move(route.keys);
    answer.changes = route.changes;
    answer.proven = route.proven;
    answer.atLeast = route.proven ? int32_t(answer.keys.size()) : route.lowerBound;
    answer.noneWithin = SearchedFrames(graph, options.maxFrames);
    return answer;
}
