#include "programs/route/route_playable.h"

#include <cstdio>

#include "lib/sim/route_graph.h"
#include "lib/sim/route_leniency.h"
#include "lib/sim/route_waypoints.h"

namespace {

std::string Line(const char* format, long long a, long long b = 0, long long c = 0) {
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

}  // namespace

bool PlayableAsked(const PlayableAsk& ask) {
    return ask.window > 1 || ask.curve || ask.fewestChanges || !ask.via.empty();
}

PlayableAnswer AnswerPlayable(const RouteSearchResult& result, const RouteGoal& goal,
                              const Tuning& tuning, const PlayableAsk& ask, int64_t fromFrame) {
    PlayableAnswer answer;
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
        const WaypointRoute route = SearchWaypointRoute(graph, meets, ask.maxFrames);
        if (!route.found) {
            answer.text = "unreachable: no route through the waypoints in turn to " +
                          DescribeGoal(goal) + "\n";
            return answer;
        }
        answer.found = true;
        answer.keys = route.keys;
        char line[256];
        std::snprintf(line, sizeof(line), "  %-28s %6s %6s %s\n", "goal", "leg", "total",
                      "frame of the game");
        answer.text =
            "through the waypoints in turn, like split times (the windows below ask\n"
            "only for the last goal):\n" +
            std::string(line);
        int32_t before = 0;
        for (size_t j = 0; j < route.legEnds.size(); ++j) {
            const std::string what =
                std::to_string(j + 1) + ". " + DescribeGoal(j < ask.via.size() ? ask.via[j] : goal);
            std::snprintf(line, sizeof(line), "  %-28s %6d %6d %lld\n", what.c_str(),
                          route.legEnds[j] - before, route.legEnds[j],
                          static_cast<long long>(fromFrame + route.legEnds[j]));
            answer.text += line;
            before = route.legEnds[j];
        }
        return answer;
    }
    const std::vector<int32_t> toTargets = FramesToTargets(graph, targets);
    if (toTargets[0] < 0) {
        answer.text = "unreachable: no route to " + DescribeGoal(goal) + "\n";
        return answer;
    }
    LenientRouteOptions options;
    options.maxFrames = ask.maxFrames;
    if (ask.curve) {
        answer.text =
            "the fewest frames with every key change's window at least K frames:\n"
            "  K    frames   states\n";
        for (int32_t k = 1; k <= PLAYABLE_MOST_WINDOW; ++k) {
            options.window = k;
            const LenientRoute route = SearchLenientRoute(graph, targets, toTargets, options);
            if (!route.error.empty()) {
                answer.text += "  " + std::to_string(k) + "    " + route.error + "\n";
                break;
            }
            if (!route.found) {
                answer.text += Line("  %-4lld none within %lld frames\n", k,
                                    options.maxFrames >= 0 ? options.maxFrames
                                    : graph.complete       ? 2 * graph.deepest
                                                           : graph.deepest);
                break;
            }
            answer.text += Line("  %-4lld %-8lld %lld\n", k,
                                static_cast<long long>(route.keys.size()), route.states);
        }
    }
    options.window = ask.window;
    options.fewestChanges = ask.fewestChanges;
    const LenientRoute route = SearchLenientRoute(graph, targets, toTargets, options);
    if (!route.error.empty()) {
        answer.error = route.error;
        return answer;
    }
    if (!route.found) {
        answer.text += "unreachable: no route to " + DescribeGoal(goal) +
                       " with every key change's window at least " + std::to_string(ask.window) +
                       " frames\n";
        return answer;
    }
    answer.found = true;
    answer.keys = route.keys;
    if (ask.window > 1) {
        answer.text += Line(
            "every key change's window at least %lld frames: %lld frames, "
            "%lld more than the fastest\n",
            ask.window, static_cast<long long>(route.keys.size()),
            static_cast<long long>(route.keys.size()) - toTargets[0]);
    }
    if (ask.fewestChanges) {
        answer.text += Line(
            "the fewest key changes in %lld frames: %lld (the search's first "
            "route has %lld)\n",
            static_cast<long long>(route.keys.size()), route.changes,
            KeyChangeCount(RouteKeysTo(result, result.goal)));
    }
    return answer;
}
