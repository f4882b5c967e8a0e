/*
 * Turns a finished record search into one playable answer by building a graph of its records and
 * running the route searches over it. The goal becomes a set of target nodes. Waypoints, when
 * given, take a path of their own and return early. Otherwise the frames left to the targets are
 * worked out once and shared by the curve's window searches and the final search. Cancellation is
 * looked at between these steps and handed into the window searches.
 */
#include "lib/sim/route_playable.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "lib/sim/route_graph.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_waypoints.h"

// A plain ask, with window 1 and nothing else set, gives false; maxFrames and threads alone do not
// count.
bool PlayableAsked(const PlayableAsk& ask) {
    return ask.window > 1 || ask.curve || ask.fewestChanges || !ask.via.empty();
}

namespace {

bool Cancelled(const PlayableAsk& ask) {
    return ask.cancel != nullptr && ask.cancel->load();
}

// The longest route a window search looks at: its own cap.
int32_t SearchedFrames(const RouteGraph& graph, int32_t maxFrames) {
    // A cap of 0 or more stands as given. With none, a deepest level of 120 gives 240 for a
    // complete graph and 120 for one cut short.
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
        // The goal goes in as the last leg. This empties targets, so this branch has to return
        // before the code below reads them.
        meets.push_back(std::move(targets));
        if (Cancelled(ask)) {
            answer.cancelled = true;
            return answer;
        }
        // With waypoints the window, curve and fewestChanges of the ask are not looked at, and
        // fastest stays -1.
        WaypointRoute route = SearchWaypointRoute(graph, meets, ask.maxFrames);
        answer.reachable = answer.found = route.found;
        answer.keys = std::move(route.keys);
        answer.changes = KeyChangeCount(answer.keys);
        answer.legEnds = std::move(route.legEnds);
        answer.noneWithin = SearchedFrames(graph, ask.maxFrames);
        return answer;
    }
    const std::vector<int32_t> toTargets = FramesToTargets(graph, targets, ask.threads);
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
        // The windows are searched side by side over the one graph, the
        // next as soon as a thread is free; each keeps fewer states than one
        // asked alone, so they fit in memory together. Once a window ends the
        // curve, the larger ones under way are told to stop: nothing of them
        // is read.
        std::vector<LenientRoute> routes(PLAYABLE_MOST_WINDOW + 1);
        std::vector<std::atomic<bool>> unneeded(PLAYABLE_MOST_WINDOW + 1);
        // Windows are handed out in rising order, so once one ends the curve, every smaller one
        // has already been taken.
        std::atomic<int32_t> nextWindow{1};
        std::atomic<int32_t> endsAt{PLAYABLE_MOST_WINDOW + 1};
        auto work = [&] {
            for (int32_t k = nextWindow.fetch_add(1);
                 k <= PLAYABLE_MOST_WINDOW && k < endsAt.load() && !Cancelled(ask);
                 k = nextWindow.fetch_add(1)) {
                LenientRouteOptions at = options;
                at.window = k;
                at.maxStates = PLAYABLE_CURVE_STATES;
                at.cancelToo = &unneeded[size_t(k)];
                LenientRoute route = SearchLenientRoute(graph, targets, toTargets, at);
                // A search told to stop proves nothing about its window, so it must not end the
                // curve.
                if (!route.found && !route.cancelled) {
                    int32_t end = endsAt.load();
                    // Keeps the smallest failing window: if 9 fails and then 6, endsAt goes 65, 9,
                    // 6; in the other order 9 leaves the 6 alone. A failed exchange reloads end.
                    while (k < end && !endsAt.compare_exchange_weak(end, k)) {
                    }
                    for (int32_t later = k + 1; later <= PLAYABLE_MOST_WINDOW; ++later) {
                        unneeded[size_t(later)] = true;
                    }
                }
                // Each window has its own slot and the slots are read only after the joins, so no
                // lock is needed.
                routes[size_t(k)] = std::move(route);
            }
        };
        std::vector<std::thread> workers;
        // Counts from 1 because the calling thread works too; with one thread no worker starts.
        for (int32_t t = 1; t < RouteThreads(ask.threads); ++t) {
            workers.emplace_back(work);
        }
        work();
        for (std::thread& worker : workers) {
            worker.join();
        }
        // Has to come before the routes are read: a cancelled search would look like the end of
        // the curve.
        if (Cancelled(ask)) {
            answer.cancelled = true;
            return answer;
        }
        for (int32_t k = 1; k <= PLAYABLE_MOST_WINDOW; ++k) {
            const LenientRoute& route = routes[size_t(k)];
            if (!route.found) {
                answer.curveEnd = k;
                answer.curveError = route.error;
                answer.curveNoneWithin = SearchedFrames(graph, options.maxFrames);
                break;
            }
            answer.curve.push_back({k, int32_t(route.keys.size()),
                                    route.proven ? int32_t(route.keys.size()) : route.lowerBound,
                                    route.states});
        }
    }
    if (Cancelled(ask)) {
        answer.cancelled = true;
        return answer;
    }
    // The curve changed only copies of options, so its smaller state cap does not bind this
    // search, which runs even if the curve covered the same window.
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
    // Counts answer.keys, as route.keys has been moved from by now.
    answer.atLeast = route.proven ? int32_t(answer.keys.size()) : route.lowerBound;
    answer.noneWithin = SearchedFrames(graph, options.maxFrames);
    return answer;
}
