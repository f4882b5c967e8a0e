/*
 * Turns what SolvePlayable finds into the keys of a route and the text printed before it. One call
 * does all the solving, and the rest is a chain of cases whose order matters: a request with
 * waypoints is answered by itself, then a goal out of reach ends the answer, then the curve table
 * is written if asked for, and the lines about the chosen route are added after it. The answer's
 * found flag is set together with its keys.
 */
#include "programs/route/route_playable.h"

#include <cstdio>

#include "lib/sim/route_leniency.h"

namespace {

// The parameters make each argument a long long, so a format may hold at most three conversions,
// all %lld. Arguments the format doesn't use are ignored.
std::string Line(const char* format, long long a, long long b = 0, long long c = 0) {
    char text[256];
    std::snprintf(text, sizeof(text), format, a, b, c);
    return text;
}

}  // namespace

PlayableAnswer AnswerPlayable(const RouteSearchResult& result, const RouteGoal& goal,
                              const Tuning& tuning, const PlayableAsk& ask, int64_t fromFrame) {
    PlayableAnswer answer;
    const PlayableRoutes routes = SolvePlayable(result, goal, tuning, ask);
    if (!ask.via.empty()) {
        if (!routes.found) {
            answer.text = "unreachable: no route through the waypoints in turn to " +
                          DescribeGoal(goal) + "\n";
            return answer;
        }
        answer.found = true;
        answer.keys = routes.keys;
        char line[256];
        std::snprintf(line, sizeof(line), "  %-28s %6s %6s %s\n", "goal", "leg", "total",
                      "frame of the game");
        answer.text =
            "through the waypoints in turn, like split times (the windows below ask\n"
            "only for the last goal):\n" +
            std::string(line);
        // The ends count from the start of the route, so a leg is the difference from the end
        // before. Ends of 40 and 100 print legs of 40 and 60, and with fromFrame 10 they fall on
        // frames 50 and 110.
        int32_t before = 0;
        for (size_t j = 0; j < routes.legEnds.size(); ++j) {
            // The leg after the last waypoint is the one to the goal: with two waypoints, j of 0
            // and 1 name them and 2 names the goal.
            const std::string what =
                std::to_string(j + 1) + ". " + DescribeGoal(j < ask.via.size() ? ask.via[j] : goal);
            std::snprintf(line, sizeof(line), "  %-28s %6d %6d %lld\n", what.c_str(),
                          routes.legEnds[j] - before, routes.legEnds[j],
                          static_cast<long long>(fromFrame + routes.legEnds[j]));
            answer.text += line;
            before = routes.legEnds[j];
        }
        return answer;
    }
    if (!routes.reachable) {
        answer.text = "unreachable: no route to " + DescribeGoal(goal) + "\n";
        return answer;
    }
    if (ask.curve) {
        answer.text =
            "the fewest frames with every key change's window at least K frames:\n"
            "(where the search stopped short: its route's frames, and below how many\n"
            "none lies)\n"
            "  K    frames   states\n";
        for (const PlayableCurvePoint& point : routes.curve) {
            // When the two numbers differ, the search has just a bound: frames 120 with atLeast
            // 110 prints "120 (none under 110)".
            const std::string frames = point.atLeast == point.frames
                                           ? std::to_string(point.frames)
                                           : std::to_string(point.frames) + " (none under " +
                                                 std::to_string(point.atLeast) + ")";
            char text[160];
            std::snprintf(text, sizeof(text), "  %-4d %-8s %lld\n", point.window, frames.c_str(),
                          static_cast<long long>(point.states));
            answer.text += text;
        }
        if (!routes.curveError.empty()) {
            answer.text +=
                "  " + std::to_string(routes.curveEnd) + "    " + routes.curveError + "\n";
        } else if (routes.curveEnd > 0) {
            answer.text +=
                Line("  %-4lld none within %lld frames\n", routes.curveEnd, routes.curveNoneWithin);
        }
    }
    // An error ends the answer here only when there is no route. With a route in hand it is told
    // in the "not proven" line below.
    if (!routes.error.empty() && !routes.found) {
        answer.error = routes.error;
        return answer;
    }
    if (!routes.found) {
        answer.text += "unreachable: no route to " + DescribeGoal(goal) +
                       " with every key change's window at least " + std::to_string(ask.window) +
                       " frames\n";
        return answer;
    }
    answer.found = true;
    answer.keys = routes.keys;
    if (!routes.proven) {
        answer.text += "not proven the fastest: the window search " + routes.error +
                       "; this route meets every window\n";
    }
    // The keys hold one entry a frame, so their count is the route's length: 130 keys against a
    // fastest of 120 print "10 more".
    if (ask.window > 1) {
        answer.text += Line(
            "every key change's window at least %lld frames: %lld frames, "
            "%lld more than the fastest\n",
            ask.window, static_cast<long long>(routes.keys.size()),
            static_cast<long long>(routes.keys.size()) - routes.fastest);
    }
    if (ask.fewestChanges) {
        answer.text += Line(
            "the fewest key changes in %lld frames: %lld (the search's first "
            "route has %lld)\n",
            static_cast<long long>(routes.keys.size()), routes.changes,
            KeyChangeCount(RouteKeysTo(result, result.goal)));
    }
    return answer;
}
