// kestrel-route's pictures: the route's path with its key changes' windows,
// and the map of the fewest frames to stand on each tile, each over the
// stage at twice the frame's size, as kestrel-trace draws its pictures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/player/player.h"
#include "lib/files/output_file.h"
#include "lib/pictures/standing_marks.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_tricks.h"
#include "lib/sim/why_unreachable.h"

// route: the keys of each frame from start; firstFrame: the frame
// number of start as the trace counts it. False with the one-line error.
// The route is played under tuning, as it was found; each trick it uses is
// marked at its first frame with the letter of its kind, and the kinds used
// are listed under the legend.
bool WriteRouteArc(const OutputFile& file, const Player& start, const std::vector<uint32_t>& route,
                   const std::vector<KeyChange>& changes, const std::vector<RouteTrick>& tricks,
                   const RouteGoal& goal, int64_t firstFrame, const Tuning& tuning,
                   std::string& error);

// The fewest frames to stand on each tile; each tile never stood on marked
// with the letter of its reason, and a key to them.
bool WriteStandingMap(const OutputFile& file, const RouteSearchResult& result,
                      const UnreachableMap& why, const std::string& startText, std::string& error);

// The map of what a change of tuning does: each tile stood on under either
// tuning framed in the colour of its change, with its fewest frames before
// (top) and after (bottom).
bool WriteStandingChangeMap(const OutputFile& file, const StandingFrames& before,
                            const StandingFrames& after, const std::string& beforeName,
                            const std::string& afterName, std::string& error);
