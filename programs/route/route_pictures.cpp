#include "programs/route/route_pictures.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "game/gfx/display.h"
#include "game/gfx/stage_draw.h"
#include "game/player/stage.h"
#include "lib/pictures/path_marks.h"
#include "lib/pictures/route_marks.h"
#include "lib/pictures/stage_picture.h"
#include "lib/sim/reach.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFFFFu;
constexpr uint32_t GREY = 0xFFD0D0D0u;
// The legends' column left of the stage, from x 6.
constexpr int32_t LEGEND_WIDTH = PLAYFIELD_SCREEN_X * PICTURE_SCALE - 8;

// The stage alone, at twice the size, as the trace tool draws its paths on.
std::vector<uint32_t> RouteStage() {
    Display display;
    LoadTextures(display);
    CreateSpriteBatch(display);
    return StagePicture(display, {}, 0);
}

bool WriteBig(const OutputFile& file, const std::vector<uint32_t>& pixels, std::string& error) {
    return WritePicture(file, pixels, BACK_BUFFER_WIDTH * PICTURE_SCALE,
                        BACK_BUFFER_HEIGHT * PICTURE_SCALE, error);
}

// A frame of thin lines around a playfield box.
void Outline(PathCanvas& canvas, float left, float top, float right, float bottom, uint32_t argb) {
    const PathFoot a = ToCanvas(canvas, {left, top}), b = ToCanvas(canvas, {right, bottom});
    DrawLine(canvas, a.x, a.y, b.x, a.y, argb);
    DrawLine(canvas, b.x, a.y, b.x, b.y, argb);
    DrawLine(canvas, b.x, b.y, a.x, b.y, argb);
    DrawLine(canvas, a.x, b.y, a.x, a.y, argb);
}

}  // namespace

bool WriteRouteArc(const OutputFile& file, const Player& start, const std::vector<uint32_t>& route,
                   const std::vector<KeyChange>& changes, const std::vector<RouteTrick>& tricks,
                   const RouteGoal& goal, int64_t firstFrame, const Tuning& tuning,
                   std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    if (goal.tile) {
        Outline(canvas, float(goal.column * TILE_SIZE), float(goal.row * TILE_SIZE),
                float(goal.column * TILE_SIZE + TILE_SIZE), float(goal.row * TILE_SIZE + TILE_SIZE),
                WHITE);
    }
    if (goal.box) {
        Outline(canvas, goal.left, goal.top, goal.right, goal.bottom, 0xFFFFE030u);
    }
    const std::vector<PathPoint> points = SimulatePath(start, route, tuning);
    PathLabels labels;
    labels.Take(0, 0, int32_t(canvas.originX), canvas.height);  // the legend's column
    canvas.labels = &labels;
    DrawRouteArc(canvas, points, changes, tricks, firstFrame);
    DrawLabel(canvas, 6, 40, "ROUTE", WHITE, 2);
    DrawLabel(canvas, 6, 60, std::to_string(route.size()) + " FRAMES", WHITE, 2);
    if (firstFrame > 0) {
        DrawLabel(canvas, 6, 80, "FROM " + std::to_string(firstFrame), GREY, 2);
    }
    const int32_t y = DrawPathLegend(canvas, 6, 110, 2);
    FillRect(canvas, 6, y + 6, 16, 10, 0xFF40E060u);
    DrawLabel(canvas, 26, y + 6, "SAME", GREY, 2);
    FillRect(canvas, 6, y + 24, 16, 10, 0xFF40A0FFu);
    DrawLabel(canvas, 26, y + 24, "+1 FRAME", GREY, 2);
    DrawLeftOut(canvas, 6, DrawRouteTrickLegend(canvas, tricks, y + 48) + 8);
    return WriteBig(file, pixels, error);
}

bool WriteStandingMap(const OutputFile& file, const RouteSearchResult& result,
                      const UnreachableMap& why, const std::string& startText,
                      std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    DrawStandingMap(canvas, result);
    DrawUnreachableMarks(canvas, why);
    int32_t most = 0;
    for (const auto& row : result.tiles) {
        for (const RouteNode& node : row) {
            most = std::max(most, node.frame);
        }
    }
    DrawLabel(canvas, 6, 40, "STANDING", WHITE, 2);
    DrawLabel(canvas, 6, 54, "FRAMES", WHITE, 2);
    DrawLabel(canvas, 6, 76, startText.rfind("the game", 0) == 0 ? "FROM START" : "FROM SCRIPT",
              GREY, 2);
    DrawLabel(canvas, 6, 90, std::to_string(result.choices.size()) + " KEYS", GREY, 2);
    DrawLabel(canvas, 6, 112, "RECORDS", GREY, 2);
    DrawLabel(canvas, 6, 126, std::to_string(result.records), WHITE, 2);
    DrawLabel(canvas, 6, 148, "DEEPEST", GREY, 2);
    DrawLabel(canvas, 6, 162, std::to_string(result.deepest), WHITE, 2);
    if (!result.complete) {
        DrawLabel(canvas, 6, 176, "(CUT)", GREY, 2);
    }
    // The shades, near to far.
    for (int32_t i = 0; i <= 100; ++i) {
        FillRect(canvas, 6 + i, 200, 1, 14, 0xFF000000u);
        FillRect(canvas, 6 + i, 200, 1, 14, MapShade(i * most / 100, most));
    }
    DrawLabel(canvas, 6, 218, "0", GREY, 2);
    DrawLabel(canvas, 106 - LabelWidth(std::to_string(most), 2), 218, std::to_string(most), GREY,
              2);
    FillRect(canvas, 6, 240, 16, 14, 0xFF000000u);
    FillRect(canvas, 6, 240, 16, 14, 0x60FFFFFFu);
    DrawLabel(canvas, 6, 258, "DARK:", GREY, 2);
    DrawLabel(canvas, 6, 272, "NEVER", GREY, 2);
    DrawLabel(canvas, 6, 286, "STANDS", GREY, 2);
    DrawLabel(canvas, 6, 310, "WHY, AT THE", GREY, 2);
    DrawLabel(canvas, 6, 324, "FOOT'S TILE:", GREY, 2);
    DrawUnreachableLegend(canvas, why, 6, 342, LEGEND_WIDTH);
    return WriteBig(file, pixels, error);
}

bool WriteStandingChangeMap(const OutputFile& file, const StandingFrames& before,
                            const StandingFrames& after, const std::string& beforeName,
                            const std::string& afterName, std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    DrawStandingChanges(canvas, before, after);
    DrawLabel(canvas, 6, 40, "STANDING", WHITE, 2);
    DrawLabel(canvas, 6, 54, "FRAMES", WHITE, 2);
    DrawLabel(canvas, 6, 76, "TWO", GREY, 2);
    DrawLabel(canvas, 6, 90, "TUNINGS", GREY, 2);
    const size_t changed = StandingChanges(before, after).size();
    DrawLabel(canvas, 6, 112, std::to_string(changed) + " TILES", WHITE, 2);
    DrawLabel(canvas, 6, 126, "CHANGED", WHITE, 2);
    DrawStandingChangeKey(canvas, beforeName, afterName, 6, 152, LEGEND_WIDTH);
    return WriteBig(file, pixels, error);
}
