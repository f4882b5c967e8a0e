// The route search's pictures over any ARGB canvas: the map of the fewest
// frames to stand on each tile, and the leniency of a route's key changes
// along its path.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/pictures/path_marks.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_tricks.h"
#include "lib/sim/why_unreachable.h"

// What darkens a tile the search never stood on, ARGB.
constexpr uint32_t MAP_NEVER_STANDS = 0xA0000000u;

// Every tile the search stood on, shaded from near (green) to far (red) by
// its fewest frames and labelled with them; the tiles it never stood on
// darkened. The stage is expected under it.
void DrawStandingMap(PathCanvas& canvas, const RouteSearchResult& result);

// On each tile never stood on, at its middle, the letter of its reason
// (UnreachableLetter) in the colour of its kind.
void DrawUnreachableMarks(PathCanvas& canvas, const UnreachableMap& why);

// The key to those letters from (x, y) down, one line for each kind the map
// holds, names cut to width canvas pixels; returns the y under it.
int32_t DrawUnreachableLegend(PathCanvas& canvas, const UnreachableMap& why, int32_t x, int32_t y,
                              int32_t width);

// The map as kestrel-route --map draws it on a canvas whose legends'
// column is left of the playfield (canvas.originX wide): DrawStandingMap,
// the reasons' letters, and in the column what the search was, the shades
// and the key to the letters. fromStart: the search began at the game's
// start, not after a script.
void DrawStandingMapPicture(PathCanvas& canvas, const RouteSearchResult& result,
                            const UnreachableMap& why, bool fromStart);

// The route's picture as kestrel-route --arc draws it, on a canvas whose
// legends' column is left of the playfield and whose canvas.labels is set:
// the goal outlined, DrawRouteArc over points (the route played from its
// start, points[0] the start), and in the column the route's frames, the
// path's key, the windows' and the tricks'.
void DrawRouteArcPicture(PathCanvas& canvas, const std::vector<PathPoint>& points,
                         const std::vector<KeyChange>& changes,
                         const std::vector<RouteTrick>& tricks, const RouteGoal& goal,
                         int64_t firstFrame);

// The colour of a tile's shade for frames out of the map's most.
uint32_t MapShade(int32_t frames, int32_t most);

// Under a route's path (points[f]: the record after f frames): for each key
// change, its window along the path, wide and blue for one frame more, narrow
// and green for the same frames. Draw the path over it with DrawPath.
void DrawLeniencyBands(PathCanvas& canvas, const std::vector<PathPoint>& points,
                       const std::vector<KeyChange>& changes);

// Over the path: each change's windows as "11-14 +10-16" beside it ("5 +5-6":
// one frame only for the same frames), clear of canvas.labels where set.
void DrawLeniencyLabels(PathCanvas& canvas, const std::vector<PathPoint>& points,
                        const std::vector<KeyChange>& changes);

// A route's arc: its leniency bands, its path, the windows of its key
// changes, and a ring at each trick's first frame with the letter of its
// kind (K keeps the run counter, S skips the start-up, B both directions, M
// stands in mid-air, L lets go of the ladder). firstFrame: the frame number
// of points[0]. The labels are placed clear of each other in canvas.labels.
void DrawRouteArc(PathCanvas& canvas, const std::vector<PathPoint>& points,
                  const std::vector<KeyChange>& changes, const std::vector<RouteTrick>& tricks,
                  int64_t firstFrame);

// "TRICKS" (or "NO TRICKS") at x 6, y and under it each kind used, its
// letter and short name; returns the y under the last line.
int32_t DrawRouteTrickLegend(PathCanvas& canvas, const std::vector<RouteTrick>& tricks, int32_t y);
