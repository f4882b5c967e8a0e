// kestrel-route's answers that say why: the reason a tile cannot be stood
// on, and the tricks of the rules a route uses.
#pragma once

#include <string>
#include <vector>

#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_tricks.h"

// "why: the hit box (56 pixels high) does not fit ...\n" for a tile goal the
// search never met; empty for other goals. A tile with no surface is looked
// for again with all 32 key choices when the search had the 18.
std::string UnreachableWhyText(const RouteSearchResult& result, const RouteSearchOptions& search,
                               const RouteGoal& goal);

// "tricks: none\n", or "tricks:\n" and a line for each, offset by the frames
// of the start script.
std::string RouteTricksText(const std::vector<RouteTrick>& tricks);

// The tricks as comment lines of the written script.
std::string RouteTricksComment(const std::vector<RouteTrick>& tricks);
