/*
 * Puts into words why a tile can't be stood on and which tricks a route uses. UnreachableWhyText
 * asks the stage for a reason first and searches again only when that reason and the keys used
 * call for it. The two tricks functions turn the same list into printed text, grouped by kind, and
 * into script comments, one for each trick in the list's order.
 */
#include "programs/route/route_why.h"

#include <algorithm>
#include <optional>

#include "lib/sim/why_unreachable.h"

std::string UnreachableWhyText(const RouteSearchResult& result, const RouteSearchOptions& search,
                               const RouteGoal& goal) {
    if (!goal.tile) {
        return "";
    }
    const Tuning& tuning = *search.tuning;
    UnreachableReason why = StageReason(goal.column, goal.row, tuning);
    std::optional<RouteSearchResult> all;
    if (why.kind == WHY_NO_SURFACE && search.keys == ROUTE_KEYS_PLAIN) {
        // The copy keeps the start, the tuning and the other options of the first search, so what
        // differs is the wider key set and the stop at this goal.
        RouteSearchOptions again = search;
        again.keys = ROUTE_KEYS_ALL;
        again.goal = [&goal](const Player& p) { return MeetsGoal(goal, p); };
        again.stopAtGoal = true;
        all = SearchRoutes(again);
    }
    // A second search that failed is passed as null, so its partial records can't shape the
    // reason.
    why = WhyUnreachable(result, goal.column, goal.row, tuning,
                         all && all->error.empty() ? &*all : nullptr);
    std::string text = "why: " + why.text;
    // A reason drawn from the search's records holds only as far as it went.
    const bool fromSearch = why.kind == WHY_TOO_HIGH || why.kind == WHY_UNPROVEN;
    if (fromSearch && !result.complete) {
        text += " (within the frames searched)";
    }
    return text + "\n";
}

std::string RouteTricksText(const std::vector<RouteTrick>& tricks) {
    if (tricks.empty()) {
        return "tricks: none\n";
    }
    // A kind used more often than this is one line of its frames.
    constexpr size_t EACH_UP_TO = 4;
    std::string text = "tricks:\n";
    std::vector<RouteTrickKind> done;
    // Kinds come in the order of their first use: tricks A, B, A give both lines of A, then B.
    for (const RouteTrick& t : tricks) {
        if (std::find(done.begin(), done.end(), t.kind) != done.end()) {
            continue;
        }
        done.push_back(t.kind);
        std::vector<const RouteTrick*> same;
        for (const RouteTrick& u : tricks) {
            if (u.kind == t.kind) {
                same.push_back(&u);
            }
        }
        if (same.size() <= EACH_UP_TO) {
            for (const RouteTrick* u : same) {
                text += "  " + u->text + "\n";
            }
            continue;
        }
        std::string frames;
        // A trick of a single frame prints one number and a longer one a range, as in "10, 20-24".
        for (const RouteTrick* u : same) {
            frames += (frames.empty() ? "" : ", ") + std::to_string(u->first) +
                      (u->last > u->first ? "-" + std::to_string(u->last) : "");
        }
        text += "  " + std::string(RouteTrickName(t.kind)) + ", " + std::to_string(same.size()) +
                " times: frames " + frames + "\n";
    }
    return text;
}

std::string RouteTricksComment(const std::vector<RouteTrick>& tricks) {
    std::string text;
    for (const RouteTrick& t : tricks) {
        text += "# trick, " + t.text + "\n";
    }
    return text;
}
