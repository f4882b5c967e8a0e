// The lab's route search: a target tile picked with P and the arrows or a
// click, the fastest route from the shown frame played as a new take
// (Return, or the click), and the map of the fewest frames to stand on each
// tile (F6).
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "game/player/tuning.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"

struct Lab;

// P, and Return and the arrows while a target is picked: true when the
// control was the route's.
bool LabRouteControl(Lab& lab, int32_t control);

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
    bool map = false;   // the map, or the route to goal
    int64_t frame = 0;  // searched from this frame
    int32_t take = 0;   // of this take
    RouteGoal goal;
    Tuning tuning;
    RouteSearchOptions options;
    RouteSearchResult result;
    std::vector<KeyChange> changes;  // the route's key changes and their windows
    ~LabRouteJob();                  // cancels the search and waits for its thread
};

// Takes the result of the search under way once it has ended; with wait,
// waits for it to end first.
void FinishLabSearch(Lab& lab, bool wait = false);

// The map, over the stage area (the view of StageView).
void DrawLabMap(Lab& lab, PathCanvas& view);

// The target tile while it is picked.
void DrawLabRouteTarget(Lab& lab, PathCanvas& view);
