/*
 * Draws the route tool's pictures and writes each one to a file. The three writers share one path:
 * RouteStage gives the pixels of the bare stage, BigCanvas makes a canvas over them, a call to the
 * pictures library draws the marks, and WriteBig writes the result and passes back its success or
 * error. The canvas draws into the same vector that is written afterwards, so that vector must
 * stay in place until the write is done.
 */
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
#include "lib/pictures/standing_marks.h"
#include "lib/sim/reach.h"

namespace {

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

}  // namespace

bool WriteRouteArc(const OutputFile& file, const Player& start, const std::vector<uint32_t>& route,
                   const std::vector<KeyChange>& changes, const std::vector<RouteTrick>& tricks,
                   const RouteGoal& goal, int64_t firstFrame, const Tuning& tuning,
                   std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    PathLabels labels;
    // The canvas holds just the address of labels, so they must live until the drawing returns.
    canvas.labels = &labels;
    DrawRouteArcPicture(canvas, SimulatePath(start, route, tuning), changes, tricks, goal,
                        firstFrame);
    return WriteBig(file, pixels, error);
}

bool WriteStandingMap(const OutputFile& file, const RouteSearchResult& result,
                      const UnreachableMap& why, const std::string& startText, std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test:
    // "the game's start" gives true, "after the game" gives false.
    DrawStandingMapPicture(canvas, result, why, startText.rfind("the game", 0) == 0);
    return WriteBig(file, pixels, error);
}

bool WriteStandingChangeMap(const OutputFile& file, const StandingFrames& before,
                            const StandingFrames& after, const std::string& beforeName,
                            const std::string& afterName, std::string& error) {
    std::vector<uint32_t> pixels = RouteStage();
    PathCanvas canvas = BigCanvas(pixels);
    DrawStandingChangePicture(canvas, before, after, beforeName, afterName);
    return WriteBig(file, pixels, error);
}
