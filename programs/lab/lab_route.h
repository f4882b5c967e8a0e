// The lab's route search: a target tile picked with P and the arrows or a
// click, the fastest route from the shown frame played as a new take
// (Return, or the click) with every key change's window at least K frames
// (U) and through waypoints in turn (A), the curve of the fewest frames by
// K (D), and the map of the fewest frames to stand on each tile (F6).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "game/player/tuning.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_playable.h"
#include "lib/sim/route_search.h"

struct Lab;

// U cycles K from 1 up to this and back to 1: a window of 8 frames is
// already more than a person needs, and each K more costs a search.
constexpr int32_t LAB_ROUTE_MOST_WINDOW = 8;

// The route's keys, for the key handling (LabControlOfKey) and F1's help
// alike. A row with no key code is a line of help only; a row on the same
// line as the one before joins its key and its help to that line's.
struct LabRouteKey {
    const char* key;
    int32_t keyCode;
    int32_t control;
    const char* help;
    bool sameLine;
};
extern const LabRouteKey LAB_ROUTE_KEYS[];
extern const int32_t LAB_ROUTE_KEY_COUNT;

// F1's lines of LAB_ROUTE_KEYS.
std::vector<std::string> LabRouteHelpLines();

// The panel's lines of the route while a target is picked or a route or
// curve is searched: the target, K, the waypoints, what is searching, the
// curve of this target from this frame; empty otherwise.
std::vector<std::string> LabRoutePanelLines(const Lab& lab);

// P, Q while a search runs, and Return, the arrows, U, A and D while a
// target is picked: true when the control was the route's.
bool LabRouteControl(Lab& lab, int32_t control);

// What U, A and the picking do, and the commands too (programs/lab/commands.h).
// K from 1 to LAB_ROUTE_MOST_WINDOW; with waypoints only 1. False (the
// message saying why) when refused.
bool SetLabRouteWindow(Lab& lab, int32_t window);
// A waypoint after the others; false when the tile is one already.
bool AddLabWaypoint(Lab& lab, int32_t column, int32_t row);
bool RemoveLabWaypoint(Lab& lab, int32_t column, int32_t row);
// The target picked, as P and the arrows pick it.
void PickLabRouteTarget(Lab& lab, int32_t column, int32_t row);
// Searches the picked target's route (played as Return plays it) or its
// curve (as D) and waits for it; false, the message saying why, when no
// route was played or no curve found.
bool RunLabRoute(Lab& lab, bool curve);

// A press of the pointer at canvas pixel (x, y) while a target is picked:
// on a tile of the stage area, that tile is the target and its route is
// played as Return plays it. True when the press was the route's.
bool LabRoutePointer(Lab& lab, int32_t x, int32_t y, int32_t phase);

// The stage tile under canvas pixel (x, y), through the stage area's view
// (StageView); false off the stage area or the stage.
bool StageTileAt(Lab& lab, int32_t x, int32_t y, int32_t& column, int32_t& row);

// Searches every record from the shown frame for the map drawing.
void SearchLabMap(Lab& lab);

// A search runs on a thread of its own while the frames go on, the panel
// saying "searching..."; the route is played, or the map shown, by the tick
// after it ends (FinishLabSearch), from the frame it was searched from.
struct LabRouteJob {
    std::thread worker;
    std::atomic<bool> cancel{false};
    std::atomic<bool> done{false};
    bool map = false;    // the map, or the route to goal
    bool curve = false;  // the curve of the goal, not a route to play
    int32_t window = 1;  // K of the route
    std::vector<RouteGoal> via;
    int64_t frame = 0;  // searched from this frame
    int32_t take = 0;   // of this take
    RouteGoal goal;
    Tuning tuning;
    RouteSearchOptions options;
    RouteSearchResult result;
    std::vector<KeyChange> changes;  // the route's key changes and their windows
    // The route at K > 1 or through waypoints, or the curve, over the graph
    // of every record of the search (built and freed within the job).
    PlayableRoutes playable;
    double seconds = 0.0;  // the whole job's
    bool stopped = false;  // Q: cancelled, dropped unplayed once it ends
    ~LabRouteJob();        // cancels the search and waits for its thread
};

// Takes the result of the search under way once it has ended; with wait,
// waits for it to end first.
void FinishLabSearch(Lab& lab, bool wait = false);

// The map, over the stage area (the view of StageView).
void DrawLabMap(Lab& lab, PathCanvas& view);

// The target tile while it is picked.
void DrawLabRouteTarget(Lab& lab, PathCanvas& view);
