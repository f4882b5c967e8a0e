#include "programs/lab/lab_route.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/player/stage.h"
#include "lib/pictures/route_marks.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/why_unreachable.h"
#include "platform/platform.h"
#include "programs/lab/canvas.h"
#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

namespace {

constexpr uint32_t TARGET = 0xFFFFFFFFu;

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

// Starts a search from the shown frame on a thread of its own; the route
// to the target tile, or the map.
void StartSearch(Lab& lab, bool map) {
    if (lab.route.job) {
        lab.message = "searching... (one search at a time)";
        return;
    }
    auto job = std::make_shared<LabRouteJob>();
    job->map = map;
    job->frame = lab.timeline.frame;
    job->take = ShownTake(lab).number;
    job->goal.tile = true;
    job->goal.column = lab.route.column;
    job->goal.row = lab.route.row;
    job->options.start = Shown(lab);
    job->options.maxFrames = lab.route.maxFrames;
    // The lab's tuning may be reloaded while the search runs: it has its own.
    job->tuning = *lab.timeline.tuning;
    job->options.tuning = &job->tuning;
    job->options.cancel = &job->cancel;
    if (!map) {
        const RouteGoal* goal = &job->goal;
        // A tile under the start's hit box is stood on already.
        const Player start = job->options.start;
        const bool atStart = StartStandsOver(start, goal->column, goal->row, job->tuning);
        job->options.goal = [goal, start, atStart](const Player& p) {
            return MeetsGoal(*goal, p) || (atStart && SameRecord(p, start));
        };
    }
    LabRouteJob* running = job.get();
    job->worker = std::thread([running] {
        running->result = SearchRoutes(running->options);
        const RouteSearchResult& result = running->result;
        // How exact each press must be, for the grid: found here, beside the frames.
        if (!running->map && result.error.empty() && result.goal.frame >= 0 &&
            !running->cancel.load()) {
            running->changes =
                RouteLeniency(running->options.start, RouteKeysTo(result, result.goal),
                              running->goal, running->tuning);
        }
        running->done.store(true);
    });
    lab.route.job = std::move(job);
    lab.message = "searching...";
}

void PlayRoute(Lab& lab, const LabRouteJob& job) {
    const RouteSearchResult& result = job.result;
    const std::string target = TileText(job.goal.column, job.goal.row);
    if (!result.error.empty()) {
        Say(lab, "route: " + result.error);
    } else if (result.goal.frame < 0) {
        const StandingPlace place = NearestStandingPlace(result, job.goal);
        const UnreachableReason why =
            WhyUnreachable(result, job.goal.column, job.goal.row, job.tuning);
        Say(lab, "no route to " + target + ": " + why.text +
                     (place.node.frame >= 0 ? "; nearest " + TileText(place.column, place.row)
                                            : std::string()));
    } else if (job.frame + result.goal.frame > lab.maxFrames) {
        Say(lab, "the route ends past the lab's last frame");
    } else {
        StartTakeFrom(lab, job.frame, RouteKeysTo(result, result.goal));
        for (const KeyChange& change : job.changes) {
            ShownTake(lab).windows.push_back(
                {job.frame + change.frame, job.frame + change.earliest, job.frame + change.latest});
        }
        Say(lab, target + " in " + std::to_string(result.goal.frame) + " frames (" +
                     Seconds(result.seconds) + ")");
    }
}

void ShowMap(Lab& lab, LabRouteJob& job) {
    if (!job.result.error.empty()) {
        Say(lab, "map: " + job.result.error);
        return;
    }
    lab.route.map = std::move(job.result);
    lab.route.map.levels = {};  // only the tiles and the counts are drawn
    lab.route.mapFrame = job.frame;
    Say(lab, "map from frame " + std::to_string(job.frame) + ": " + Seconds(lab.route.map.seconds));
    const int64_t frame = job.frame;
    SayWhile(lab, lab.message,
             [frame](const Lab& l) { return l.drawings.map && l.route.mapFrame == frame; });
}

}  // namespace

bool LabRouteControl(Lab& lab, int32_t control) {
    LabRoute& route = lab.route;
    if (control == CONTROL_P) {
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
            route.choosing = false;
            StartSearch(lab, false);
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
    const double px = (x + 0.5 - view.originX) / view.scale;
    const double py = (y + 0.5 - view.originY) / view.scale;
    column = int32_t(std::floor(px / TILE_SIZE));
    row = int32_t(std::floor(py / TILE_SIZE));
    return column >= 0 && column < STAGE_COLUMNS && row >= 0 && row < STAGE_ROWS;
}

bool LabRoutePointer(Lab& lab, int32_t x, int32_t y, int32_t phase) {
    int32_t column = 0, row = 0;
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
    cancel.store(true);
    if (worker.joinable()) {
        worker.join();
    }
}

void FinishLabSearch(Lab& lab, bool wait) {
    const std::shared_ptr<LabRouteJob> job = lab.route.job;
    if (!job || (!wait && !job->done.load())) {
        return;
    }
    job->worker.join();
    lab.route.job.reset();
    // A route branches off the take it was searched in; the map is labelled
    // with its frame and holds wherever the lab has gone since.
    if (job->map) {
        ShowMap(lab, *job);
    } else if (ShownTake(lab).number != job->take) {
        Say(lab, "route dropped: the take it was searched in is no longer shown");
    } else {
        PlayRoute(lab, *job);
    }
}

void DrawLabMap(Lab& lab, PathCanvas& view) {
    if (lab.route.mapFrame >= 0) {
        DrawStandingMap(view, lab.route.map);
    }
}

void DrawLabRouteTarget(Lab& lab, PathCanvas& view) {
    if (!lab.route.choosing) {
        return;
    }
    const PathFoot at =
        ToCanvas(view, {float(lab.route.column * TILE_SIZE), float(lab.route.row * TILE_SIZE)});
    const int32_t x = int32_t(at.x), y = int32_t(at.y);
    for (int32_t inset : {0, 1}) {
        FillRect(view, x + inset, y + inset, TILE_SIZE - 2 * inset, 1, TARGET);
        FillRect(view, x + inset, y + TILE_SIZE - 1 - inset, TILE_SIZE - 2 * inset, 1, TARGET);
        FillRect(view, x + inset, y + inset, 1, TILE_SIZE - 2 * inset, TARGET);
        FillRect(view, x + TILE_SIZE - 1 - inset, y + inset, 1, TILE_SIZE - 2 * inset, TARGET);
    }
    DrawLabel(view, x + 3, y + 3,
              std::to_string(lab.route.column) + " " + std::to_string(lab.route.row), TARGET, 1);
}
