/*
 * Finds routes from the shown frame to a tile, maps the tiles that can be reached, and turns the
 * answers into takes, panel lines and messages. Keys, clicks and commands set the target, K and
 * the waypoints in lab.route; StartSearch puts them into a LabRouteJob and runs RunJob on a worker
 * thread. FinishLabSearch, called on the lab's side, joins the worker and hands the job to
 * ShowMap, ShowCurve or PlayRoute. While the worker runs, the two sides share just the job's
 * atomic flags, and the results are read after the join. One job exists at a time.
 */
#include "programs/lab/lab_route.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "game/player/stage.h"
#include "lib/pictures/route_marks.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_playable.h"
#include "lib/sim/route_search.h"
#include "lib/sim/why_unreachable.h"
#include "platform/platform.h"
#include "programs/lab/canvas.h"
#include "programs/lab/editor.h"
#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

namespace {

constexpr uint32_t TARGET = 0xFFFFFFFFu;
constexpr uint32_t WAYPOINT = 0xFFD000D0u;

// timeline.frame has to be an index of an existing record; it isn't checked here.
const Player& Shown(const Lab& lab) {
    return lab.timeline.records[size_t(lab.timeline.frame)];
}

std::string TileText(int32_t column, int32_t row) {
    return "tile " + std::to_string(column) + "," + std::to_string(row);
}

std::string Seconds(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

void Say(Lab& lab, const std::string& message) {
    lab.message = message;
    std::fprintf(stderr, "kestrel-lab: %s\n", lab.message.c_str());
}

// Tells whether the answer comes from SolvePlayable instead of straight from the first search.
// StartSearch, RunJob and PlayRoute all ask this, and they must agree: it decides whether the
// search goes on past the goal, and which keys are the route.
bool PlayableJob(const LabRouteJob& job) {
    return job.curve || job.window > 1 || !job.via.empty();
}

// Gives for example "tile 12,5 via 2 waypoints" or "tile 12,5 at K 3". Waypoints and a K above 1
// don't occur together, so one branch is enough.
std::string GoalText(const LabRouteJob& job) {
    std::string text = TileText(job.goal.column, job.goal.row);
    if (!job.via.empty()) {
        text += " via " + std::to_string(job.via.size()) + " waypoint" +
                (job.via.size() > 1 ? "s" : "");
    } else if (job.window > 1) {
        text += " at K " + std::to_string(job.window);
    }
    return text;
}

// The search of a job on its worker: the route, the map, or every record
// from the start and then the graph's answer (the route at K, through the
// waypoints, or the curve).
void RunJob(LabRouteJob& job) {
    job.result = SearchRoutes(job.options);
    const RouteSearchResult& result = job.result;
    // A map needs no route, and a goal frame below 0 means that the goal was not reached.
    // Returning here keeps the levels, which PlayRoute needs to name the nearest place and the
    // reason.
    if (job.map || !result.error.empty() || result.goal.frame < 0 || job.cancel.load()) {
        return;
    }
    std::vector<uint32_t> keys = RouteKeysTo(result, result.goal);
    if (PlayableJob(job)) {
        PlayableAsk ask;
        // A curve starts from K 1, whatever K is chosen in the panel.
        ask.window = job.curve ? 1 : job.window;
        ask.curve = job.curve;
        ask.via = job.via;
        ask.maxFrames = job.options.maxFrames;
        ask.cancel = &job.cancel;
        job.playable = SolvePlayable(result, job.goal, job.tuning, ask);
        // Only the levels are released. result.error and result.goal stay, since FinishLabSearch
        // and PlayRoute still choose their message by them.
        job.result.levels = {};  // answered: the records need not wait for the next tick
        keys = job.playable.keys;
        // A curve is a list of frame counts and plays no route, so there are no presses to
        // measure.
        if (job.curve || !job.playable.found || job.cancel.load()) {
            return;
        }
    }
    // How exact each press must be, for the grid: found here, beside the
    // frames. Measured against the last goal alone, they would not hold a
    // route to its waypoints.
    if (job.via.empty()) {
        job.changes = RouteLeniency(job.options.start, keys, job.goal, job.tuning);
    }
}

// Starts a search from the shown frame on a thread of its own; the route
// to the target tile, the map, or the target's curve.
void StartSearch(Lab& lab, bool map, bool curve = false) {
    // lab.route.job also stays set after the worker is done, until FinishLabSearch has taken the
    // result, so a new search can't push out an answer nobody has seen.
    if (lab.route.job) {
        lab.message = "searching... (one search at a time; Q stops it)";
        return;
    }
    auto job = std::make_shared<LabRouteJob>();
    job->map = map;
    job->curve = curve;
    // The frame and the take's number are noted because the user can move on while the search
    // runs. The result is later placed by these, not by what is shown then.
    job->frame = lab.timeline.frame;
    job->take = ShownTake(lab).number;
    job->goal.tile = true;
    job->goal.column = lab.route.column;
    job->goal.row = lab.route.row;
    // A curve tries the values of K itself and goes straight to the target, so the chosen K and
    // the waypoints are left out of its job.
    if (!map && !curve) {
        job->window = lab.route.window;
        for (const LabRoute::Tile& tile : lab.route.via) {
            RouteGoal waypoint;
            waypoint.tile = true;
            waypoint.column = tile.column;
            waypoint.row = tile.row;
            job->via.push_back(waypoint);
        }
    }
    job->options.start = Shown(lab);
    job->options.maxFrames = lab.route.maxFrames;
    // The lab's tuning may be reloaded while the search runs: it has its own.
    job->tuning = *lab.timeline.tuning;
    // This pointer and the goal test below use the job's own tuning, so the copy has to be made
    // first. The job must then stay at one address, which the shared pointer gives it.
    job->options.tuning = &job->tuning;
    job->options.cancel = &job->cancel;
    if (!map) {
        job->options.goal = GoalTestFrom(job->goal, job->options.start, job->tuning);
        // The graph's answers need every record, not those up to the goal.
        job->options.stopAtGoal = !PlayableJob(*job);
    }
    // The thread gets a plain pointer on purpose. If it held a share of the job, the last share
    // could be dropped on the worker, and the destructor would then have the thread join itself.
    // The job's destructor waits for the thread, so the pointer stays valid.
    LabRouteJob* running = job.get();
    job->worker = std::thread([running] {
        const auto began = std::chrono::steady_clock::now();
        RunJob(*running);
        running->seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
        // Set last, after the results and the time are stored: a true done tells the lab that
        // joining will not hold up a tick.
        running->done.store(true);
    });
    // The local job is empty after this, so the message below reads the job through lab.route.
    lab.route.job = std::move(job);
    lab.message = "searching " +
                  (map     ? std::string("the map")
                   : curve ? "the curve to " + GoalText(*lab.route.job)
                           : "the route to " + GoalText(*lab.route.job)) +
                  "... (Q stops it)";
}

std::string CurveEndText(const PlayableRoutes& playable) {
    const std::string k = "K " + std::to_string(playable.curveEnd) + ": ";
    if (!playable.curveError.empty()) {
        return k + playable.curveError;
    }
    return k + "none within " + std::to_string(playable.curveNoneWithin) + " frames";
}

void ShowCurve(Lab& lab, const LabRouteJob& job) {
    const PlayableRoutes& playable = job.playable;
    std::vector<std::string> lines;
    for (const PlayableCurvePoint& point : playable.curve) {
        // A point whose bound equals its frame count is exact and gives "K 2: 48 frames".
        // Otherwise the bound is told too, as in "K 3: 52 frames (none under 50)".
        lines.push_back("K " + std::to_string(point.window) + ": " + std::to_string(point.frames) +
                        " frames" +
                        (point.atLeast == point.frames
                             ? std::string()
                             : " (none under " + std::to_string(point.atLeast) + ")"));
    }
    // curveEnd is the K at which the curve broke off, by an error or for want of a route; 0 means
    // that it ran through to the largest K. Either way one line is added, so lines.back() below
    // has something to read even with no points.
    if (playable.curveEnd > 0) {
        lines.push_back(CurveEndText(playable));
    } else {
        lines.push_back("K " + std::to_string(PLAYABLE_MOST_WINDOW) + " and under all reach it");
    }
    lab.route.curve = lines;
    // Kept with the lines so that the panel can tell whether they still apply to the tile, frame
    // and take on show.
    lab.route.curveTarget = {job.goal.column, job.goal.row};
    lab.route.curveFrame = job.frame;
    lab.route.curveTake = job.take;
    const std::string target = TileText(job.goal.column, job.goal.row);
    Say(lab, playable.curve.empty() ? "curve to " + target + ": " + lines.back()
                                    : "curve to " + target + ": K 1 to " +
                                          std::to_string(playable.curve.back().window) +
                                          " reach it (" + Seconds(job.seconds) + " searching)");
    for (const std::string& line : lines) {
        std::fprintf(stderr, "kestrel-lab:   %s\n", line.c_str());
    }
}

// The frames of each leg, like split times, and a marker where each ends.
std::string PlayLegs(Lab& lab, const LabRouteJob& job) {
    std::string text;
    int32_t before = 0;
    for (size_t j = 0; j < job.playable.legEnds.size(); ++j) {
        // legEnds counts from the start of the search, so a leg's length is the difference from
        // the end before it. Ends of 40 and 95 give "; 1. tile 12,5 40 (40); goal tile 20,3 55
        // (95)".
        const int32_t end = job.playable.legEnds[j];
        // The entry after the last waypoint is the goal's own leg.
        const RouteGoal& goal = j < job.via.size() ? job.via[j] : job.goal;
        const std::string what = (j < job.via.size() ? std::to_string(j + 1) + ". " : "goal ") +
                                 TileText(goal.column, goal.row);
        text += "; " + what + " " + std::to_string(end - before) + " (" + std::to_string(end) + ")";
        // A waypoint already met at the start has end 0 and gets no marker. The markers are meant
        // for the route's take, so PlayRoute starts that take before it calls this.
        if (j < job.via.size() && end > 0) {
            SetLabMarker(lab, job.frame + end, "waypoint " + what);
        }
        before = end;
    }
    return text;
}

void PlayRoute(Lab& lab, const LabRouteJob& job) {
    const RouteSearchResult& result = job.result;
    const std::string target = TileText(job.goal.column, job.goal.row);
    const PlayableRoutes& playable = job.playable;
    // For a job answered by SolvePlayable the levels may already be gone, so its keys must come
    // from playable and not be traced back through result.
    const std::vector<uint32_t> keys =
        PlayableJob(job) ? playable.keys : RouteKeysTo(result, result.goal);
    if (!result.error.empty()) {
        Say(lab, "route: " + result.error);
    } else if (result.goal.frame < 0) {
        // RunJob returned early when the goal was not reached, so the levels needed by these two
        // calls are still there.
        const StandingPlace place = NearestStandingPlace(result, job.goal);
        const UnreachableReason why =
            WhyUnreachable(result, job.goal.column, job.goal.row, job.tuning);
        Say(lab, "no route to " + target + ": " + why.text +
                     (place.node.frame >= 0 ? "; nearest " + TileText(place.column, place.row)
                                            : std::string()));
    } else if (PlayableJob(job) && !playable.error.empty() && !playable.found) {
        // The search broke off before it could decide, which is weaker than the next case, where
        // no route exists within a known number of frames.
        Say(lab, "no route to " + GoalText(job) + " found: the search " + playable.error);
    } else if (PlayableJob(job) && !playable.found) {
        Say(lab, "no route to " + GoalText(job) + " within " + std::to_string(playable.noneWithin) +
                     " frames" +
                     (job.via.empty()
                          ? "; the fastest, at K 1, takes " + std::to_string(playable.fastest)
                          : std::string()));
    } else if (job.frame + int64_t(keys.size()) > lab.maxFrames) {
        // Tested before the take is started, so a route that is too long leaves the list of takes
        // as it was.
        Say(lab, "the route ends past the lab's last frame");
    } else {
        // Branches at the frame the search began from, even if another frame of that take is shown
        // by now. From here on ShownTake is the new take.
        StartTakeFrom(lab, job.frame, keys);
        for (const KeyChange& change : job.changes) {
            // The changes count from the start of the search and the take's windows from its own
            // frame 0. A search from frame 100 with a change at 12, possible from 10 to 15, is
            // stored as 112, 110 and 115.
            ShownTake(lab).windows.push_back(
                {job.frame + change.frame, job.frame + change.earliest, job.frame + change.latest});
        }
        std::string text = GoalText(job) + " in " + std::to_string(keys.size()) + " frames";
        if (job.via.empty() && job.window > 1) {
            // The cost of the easier timing: 58 frames against a fastest of 52 reads "6 more than
            // the fastest".
            text += ", " + std::to_string(int64_t(keys.size()) - playable.fastest) +
                    " more than the fastest";
            if (!playable.proven) {
                text += "; none at K " + std::to_string(job.window) + " under " +
                        std::to_string(playable.atLeast) + ", this one not proven the fastest";
            }
        }
        text += " (" + Seconds(job.seconds) + ")";
        if (!job.via.empty()) {
            text += PlayLegs(lab, job);
        }
        Say(lab, text);
    }
}

void ShowMap(Lab& lab, LabRouteJob& job) {
    if (!job.result.error.empty()) {
        Say(lab, "map: " + job.result.error);
        return;
    }
    // The counting comes first because the result is moved away and its levels are dropped just
    // below.
    CountStartTiles(job.result, job.tuning);
    lab.route.map = std::move(job.result);
    lab.route.map.levels = {};  // only the tiles and the counts are drawn
    lab.route.mapFrame = job.frame;
    Say(lab, "map from frame " + std::to_string(job.frame) + ": " + Seconds(lab.route.map.seconds));
    const int64_t frame = job.frame;
    // Ties the message to this map: the condition fails once the map is switched off or one from
    // another frame replaces it. The frame is captured by value because the job is gone by then.
    SayWhile(lab, lab.message,
             [frame](const Lab& l) { return l.drawings.map && l.route.mapFrame == frame; });
}

}  // namespace

// A row with sameLine set shares the help line of the row above it. The row without a key only
// carries the second half of P's help.
const LabRouteKey LAB_ROUTE_KEYS[] = {
    {"P", 'P', CONTROL_P, "route to a tile: arrows,", false},
    {"", 0, CONTROL_NONE, "Return plays it as a take", false},
    {"U", 'U', CONTROL_U, "window K", false},
    {"A", 'A', CONTROL_A, "waypoint", true},
    {"D", 'D', CONTROL_D, "curve", true},
    {"Q", 'Q', CONTROL_Q, "stop the search", false},
};
const int32_t LAB_ROUTE_KEY_COUNT = int32_t(std::size(LAB_ROUTE_KEYS));

std::vector<std::string> LabRouteHelpLines() {
    std::vector<std::string> keys, helps;
    for (const LabRouteKey& row : LAB_ROUTE_KEYS) {
        // U, A and D thus become one line, "U A D" with "window K, waypoint, curve".
        if (row.sameLine && !keys.empty()) {
            keys.back() += std::string(" ") + row.key;
            helps.back() += std::string(", ") + row.help;
        } else {
            keys.push_back(row.key);
            helps.push_back(row.help);
        }
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < keys.size(); ++i) {
        // Pads the keys to 8 columns so that the help texts line up, with at least one space after
        // longer ones: "U A D" gets three.
        keys[i].resize(std::max<size_t>(keys[i].size() + 1, 8), ' ');
        lines.push_back(keys[i] + helps[i]);
    }
    return lines;
}

std::vector<std::string> LabRoutePanelLines(const Lab& lab) {
    const LabRoute& route = lab.route;
    // A map search has no target tile, so it doesn't bring these lines up.
    const bool searching = route.job && !route.job->map;
    if (!route.choosing && !searching) {
        return {};
    }
    std::vector<std::string> lines;
    lines.push_back("to " + TileText(route.column, route.row));
    lines.push_back("K " + std::to_string(route.window) +
                    (route.via.empty() ? "" : " through waypoints"));
    for (size_t i = 0; i < route.via.size(); ++i) {
        lines.push_back(std::to_string(i + 1) + ". " +
                        TileText(route.via[i].column, route.via[i].row));
    }
    if (searching) {
        lines.push_back(route.job->stopped ? "stopping the search..."
                        : route.job->curve ? "searching the curve..."
                                           : "searching the route...");
    }
    // The last curve stays stored, but its numbers hold just for the start and target it was
    // searched with. Moving the target away hides it, and coming back shows it again without a new
    // search.
    const bool curveHere = route.curveFrame == lab.timeline.frame &&
                           route.curveTake == ShownTake(lab).number &&
                           route.curveTarget == LabRoute::Tile{route.column, route.row};
    if (curveHere && !route.curve.empty()) {
        lines.push_back("fewest frames by K:");
        lines.insert(lines.end(), route.curve.begin(), route.curve.end());
    }
    return lines;
}

bool SetLabRouteWindow(Lab& lab, int32_t window) {
    LabRoute& route = lab.route;
    // A waypoint route is the fewest frames only, as kestrel-route's --via.
    if (!route.via.empty() && window > 1) {
        lab.message = "K is 1 through waypoints: A on each takes them away";
        return false;
    }
    route.window = std::clamp(window, 1, LAB_ROUTE_MOST_WINDOW);
    lab.message = "K " + std::to_string(route.window) + ": every key change's window at least " +
                  std::to_string(route.window) + " frame" + (route.window > 1 ? "s" : "");
    return true;
}

bool AddLabWaypoint(Lab& lab, int32_t column, int32_t row) {
    LabRoute& route = lab.route;
    const LabRoute::Tile tile{column, row};
    // A tile can be a waypoint once, which lets RemoveLabWaypoint find it by its tile alone.
    if (std::find(route.via.begin(), route.via.end(), tile) != route.via.end()) {
        lab.message = TileText(column, row) + " is a waypoint already";
        return false;
    }
    route.via.push_back(tile);
    // Resets K whatever it was. Removing the waypoints later doesn't bring the old K back.
    route.window = 1;
    lab.message = TileText(column, row) + " is waypoint " + std::to_string(route.via.size()) +
                  " (K 1 through waypoints)";
    return true;
}

bool RemoveLabWaypoint(Lab& lab, int32_t column, int32_t row) {
    LabRoute& route = lab.route;
    const auto at = std::find(route.via.begin(), route.via.end(), LabRoute::Tile{column, row});
    if (at == route.via.end()) {
        // Returns without a message, because the A key tries a removal first to learn whether it
        // should add instead.
        return false;
    }
    route.via.erase(at);
    lab.message = TileText(column, row) + " is no waypoint now";
    return true;
}

void PickLabRouteTarget(Lab& lab, int32_t column, int32_t row) {
    lab.route.choosing = true;
    lab.paused = true;
    // Tiles off the stage are drawn in to its edge, so the target is a valid tile whatever the
    // caller passes.
    lab.route.column = std::clamp(column, 0, STAGE_COLUMNS - 1);
    lab.route.row = std::clamp(row, 0, STAGE_ROWS - 1);
}

// Runs a whole search and waits for it, in contrast to the keys, which leave the result to a later
// tick. Returns true if a take was added or, for a curve, if there are lines to show.
bool RunLabRoute(Lab& lab, bool curve) {
    if (lab.route.job) {
        // StartSearch refuses while a job exists, so one under way is finished first and its
        // result shown.
        FinishLabSearch(lab, true);
    }
    // Counted after the earlier search has finished, so that a take from that one isn't mistaken
    // for this route's.
    const size_t takes = lab.takes.list.size();
    if (curve) {
        // Emptied so that lines found afterwards can only be this search's.
        lab.route.curve.clear();
    } else {
        lab.route.choosing = false;
    }
    StartSearch(lab, false, curve);
    FinishLabSearch(lab, true);
    return curve ? !lab.route.curve.empty() : lab.takes.list.size() > takes;
}

// Returns true when the control was used here, and false to leave it to the caller. Q and P work
// at any time; the rest do so only while a tile is being chosen.
bool LabRouteControl(Lab& lab, int32_t control) {
    LabRoute& route = lab.route;
    if (control == CONTROL_Q) {
        if (!route.job) {
            return false;
        }
        // The search ends at its next check (a window search at K ends
        // first); the ticks go on meanwhile and FinishLabSearch drops it.
        if (!route.job->stopped) {
            // stopped records that the user gave the search up, and cancel is what the worker
            // looks at. FinishLabSearch goes by stopped, so even a result that was ready just
            // before Q is dropped.
            route.job->stopped = true;
            route.job->cancel.store(true);
            Say(lab, "stopping the search...");
        }
        return true;
    }
    if (control == CONTROL_P) {
        // P also closes the choice. K and the waypoints are kept for the next time.
        route.choosing = !route.choosing;
        if (route.choosing) {
            lab.paused = true;
            // The target starts at the tile of the foot.
            const RouteFoot foot = FootOf(Shown(lab));
            route.column = std::clamp(int32_t(foot.x) / TILE_SIZE, 0, STAGE_COLUMNS - 1);
            route.row = std::clamp(int32_t(foot.y) / TILE_SIZE, 0, STAGE_ROWS - 1);
            lab.message = "pick a tile (the foot's): click it, or arrows and Return";
        }
        return true;
    }
    if (!route.choosing) {
        return false;
    }
    const LabRoute::Tile here{route.column, route.row};
    switch (control) {
        case CONTROL_ARROW_LEFT:
            route.column = std::max(0, route.column - 1);
            return true;
        case CONTROL_ARROW_RIGHT:
            route.column = std::min(STAGE_COLUMNS - 1, route.column + 1);
            return true;
        case CONTROL_ARROW_UP:
            route.row = std::max(0, route.row - 1);
            return true;
        case CONTROL_ARROW_DOWN:
            route.row = std::min(STAGE_ROWS - 1, route.row + 1);
            return true;
        case CONTROL_RETURN:
            // A route ends the choice, while D leaves it open so that the curve can be read beside
            // the target and a K picked from it.
            route.choosing = false;
            StartSearch(lab, false);
            return true;
        case CONTROL_U:
            // Steps from 1 up to the largest K and then round to 1. With waypoints set, the step
            // to 2 is refused and K stays 1.
            SetLabRouteWindow(lab, route.window % LAB_ROUTE_MOST_WINDOW + 1);
            return true;
        case CONTROL_A:
            if (!RemoveLabWaypoint(lab, here.column, here.row)) {
                AddLabWaypoint(lab, here.column, here.row);
            }
            return true;
        case CONTROL_D:
            StartSearch(lab, false, true);
            return true;
        default:
            return false;
    }
}

bool StageTileAt(Lab& lab, int32_t x, int32_t y, int32_t& column, int32_t& row) {
    // The stage area is the canvas's top left LAB_STAGE_WIDTH x
    // LAB_STAGE_HEIGHT; the pixel's centre goes back through its view to
    // the playfield.
    if (x < 0 || x >= LAB_STAGE_WIDTH || y < 0 || y >= LAB_STAGE_HEIGHT) {
        return false;
    }
    const PathCanvas view = StageView(lab.canvas);
    // Half a pixel is added to reach the pixel's centre; the subtraction and division then undo
    // the view's shift and scale.
    const double px = (x + 0.5 - view.originX) / view.scale;
    const double py = (y + 0.5 - view.originY) / view.scale;
    // A plain cast rounds towards zero and would put a point just left of the stage, at -0.3
    // tiles, in column 0. floor gives -1, which the range test rejects.
    column = int32_t(std::floor(px / TILE_SIZE));
    row = int32_t(std::floor(py / TILE_SIZE));
    return column >= 0 && column < STAGE_COLUMNS && row >= 0 && row < STAGE_ROWS;
}

bool LabRoutePointer(Lab& lab, int32_t x, int32_t y, int32_t phase) {
    int32_t column = 0, row = 0;
    // The tile is read into locals, so a press off the stage leaves the chosen target alone.
    if (!lab.route.choosing || phase != POINTER_PRESS || !StageTileAt(lab, x, y, column, row)) {
        return false;
    }
    lab.route.column = column;
    lab.route.row = row;
    lab.route.choosing = false;
    StartSearch(lab, false);
    return true;
}

void SearchLabMap(Lab& lab) {
    StartSearch(lab, true);
}

LabRouteJob::~LabRouteJob() {
    // Cancelling comes first, or the join would wait for the whole search. The join can't be left
    // out: destroying a std::thread that is still joinable ends the program. After FinishLabSearch
    // the worker is already joined and is skipped.
    cancel.store(true);
    if (worker.joinable()) {
        worker.join();
    }
}

// With wait false this does nothing until the worker is done, so it can be called on every tick;
// with wait true it blocks until then.
void FinishLabSearch(Lab& lab, bool wait) {
    // A share of its own keeps the job alive after lab.route.job is reset below, while its results
    // are still being read.
    const std::shared_ptr<LabRouteJob> job = lab.route.job;
    if (!job || (!wait && !job->done.load())) {
        return;
    }
    job->worker.join();
    // Cleared before the result is shown, so that the lab counts as idle again whichever branch
    // follows.
    lab.route.job.reset();
    if (job->stopped) {
        Say(lab, "search stopped: nothing played");
        return;
    }
    // A route branches off the take it was searched in; the map is labelled
    // with its frame and holds wherever the lab has gone since.
    if (job->map) {
        ShowMap(lab, *job);
    } else if (job->curve && job->result.error.empty() && job->result.goal.frame >= 0) {
        ShowCurve(lab, *job);
    } else if (ShownTake(lab).number != job->take) {
        Say(lab, "route dropped: the take it was searched in is no longer shown");
    } else {
        PlayRoute(lab, *job);
    }
}

void DrawLabMap(Lab& lab, PathCanvas& view) {
    // mapFrame is negative until a first map has been kept.
    if (lab.route.mapFrame >= 0) {
        DrawStandingMap(view, lab.route.map);
    }
}

namespace {

void OutlineTile(PathCanvas& view, int32_t column, int32_t row, uint32_t colour,
                 const std::string& label) {
    const PathFoot at = ToCanvas(view, {float(column * TILE_SIZE), float(row * TILE_SIZE)});
    const int32_t x = int32_t(at.x), y = int32_t(at.y);
    // Two rings, one inside the other, make an outline two pixels thick. The inner ring starts one
    // pixel further in and is two pixels shorter on each side.
    for (int32_t inset : {0, 1}) {
        FillRect(view, x + inset, y + inset, TILE_SIZE - 2 * inset, 1, colour);
        FillRect(view, x + inset, y + TILE_SIZE - 1 - inset, TILE_SIZE - 2 * inset, 1, colour);
        FillRect(view, x + inset, y + inset, 1, TILE_SIZE - 2 * inset, colour);
        FillRect(view, x + TILE_SIZE - 1 - inset, y + inset, 1, TILE_SIZE - 2 * inset, colour);
    }
    DrawLabel(view, x + 3, y + 3, label, colour, 1);
}

}  // namespace

void DrawLabRouteTarget(Lab& lab, PathCanvas& view) {
    if (!lab.route.choosing) {
        return;
    }
    // The waypoints by their turn, joined in order, ending at the target.
    const std::vector<LabRoute::Tile>& via = lab.route.via;
    for (size_t i = 0; i < via.size(); ++i) {
        // Each waypoint is joined to the next, and the last one to the target.
        const LabRoute::Tile to =
            i + 1 < via.size() ? via[i + 1] : LabRoute::Tile{lab.route.column, lab.route.row};
        const auto centre = [&view](const LabRoute::Tile& t) {
            return ToCanvas(view, {float(t.column * TILE_SIZE + TILE_SIZE / 2),
                                   float(t.row * TILE_SIZE + TILE_SIZE / 2)});
        };
        const PathFoot a = centre(via[i]), b = centre(to);
        const int32_t steps = int32_t(std::max(std::abs(b.x - a.x), std::abs(b.y - a.y))) / 3;
        for (int32_t k = 0; k <= steps; ++k) {
            const float t = steps > 0 ? float(k) / float(steps) : 0.0f;
            FillRect(view, int32_t(a.x + (b.x - a.x) * t), int32_t(a.y + (b.y - a.y) * t), 2, 2,
                     WAYPOINT);
        }
    }
    // A loop of its own, so that the outlines and numbers lie over all the dotted lines; the
    // target comes last, on top.
    for (size_t i = 0; i < via.size(); ++i) {
        OutlineTile(view, via[i].column, via[i].row, WAYPOINT, std::to_string(i + 1));
    }
    OutlineTile(view, lab.route.column, lab.route.row, TARGET,
                std::to_string(lab.route.column) + " " + std::to_string(lab.route.row));
}
