// The labels of the pictures the README shows keep off each other: checked
// on the boxes the labels were drawn in, not on pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/gfx/sprite_batch.h"
#include "game/player/game.h"
#include "game/player/stage.h"
#include "lib/keys/key_script.h"
#include "lib/pictures/path_marks.h"
#include "lib/pictures/route_marks.h"
#include "lib/pictures/stage_picture.h"
#include "lib/pictures/standing_marks.h"
#include "lib/sim/reach.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "lib/sim/route_tricks.h"
#include "lib/sim/why_unreachable.h"

namespace {

// A canvas of the pictures' size, its legend column taken as the tools take it.
struct Picture {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(
        size_t(BACK_BUFFER_WIDTH * PICTURE_SCALE) * size_t(BACK_BUFFER_HEIGHT * PICTURE_SCALE),
        0xFF000000u);
    PathLabels labels;
    PathCanvas canvas;
    Picture() {
        // As BigCanvas makes it: the back buffer at twice the size.
        canvas.pixels = pixels.data();
        canvas.width = BACK_BUFFER_WIDTH * PICTURE_SCALE;
        canvas.height = BACK_BUFFER_HEIGHT * PICTURE_SCALE;
        canvas.originX = float(PLAYFIELD_SCREEN_X * PICTURE_SCALE);
        canvas.scale = float(PICTURE_SCALE);
        labels.Take(0, 0, int32_t(canvas.originX), canvas.height);
        canvas.labels = &labels;
    }
};

// The pairs of drawn label boxes that overlap, as text for the failure.
std::string Overlaps(const PathLabels& labels) {
    std::string found;
    const std::vector<int32_t>& d = labels.drawn;
    for (size_t i = 0; i < d.size(); i += 4) {
        for (size_t j = i + 4; j < d.size(); j += 4) {
            if (d[i] < d[j] + d[j + 2] && d[j] < d[i] + d[i + 2] &&
                d[i + 1] < d[j + 1] + d[j + 3] && d[j + 1] < d[i + 1] + d[i + 3]) {
                found += "(" + std::to_string(d[i]) + "," + std::to_string(d[i + 1]) + ") and (" +
                         std::to_string(d[j]) + "," + std::to_string(d[j + 1]) + ")\n";
            }
        }
    }
    return found;
}

// The drawn label boxes that leave the canvas or cross from the legends'
// column (left of originX) into the stage.
std::string OutOfPlace(const Picture& picture) {
    std::string found;
    const std::vector<int32_t>& d = picture.labels.drawn;
    const auto edge = int32_t(picture.canvas.originX);
    for (size_t i = 0; i < d.size(); i += 4) {
        const int32_t x = d[i], y = d[i + 1], right = d[i] + d[i + 2], bottom = d[i + 1] + d[i + 3];
        if (x < 0 || y < 0 || right > picture.canvas.width || bottom > picture.canvas.height ||
            (x < edge && right > edge)) {
            found += "(" + std::to_string(x) + "," + std::to_string(y) + ") to (" +
                     std::to_string(right) + "," + std::to_string(bottom) + ")\n";
        }
    }
    return found;
}

std::vector<FrameKeys> ScriptFrames(const std::string& name) {
    KeyScript script;
    std::string error;
    EXPECT_TRUE(ReadKeyScriptFile(
        (std::filesystem::path(KESTREL_SOURCE_DIR) / "tests/golden" / name).string(), script,
        error))
        << error;
    std::vector<FrameKeys> frames;
    for (const ScriptRun& r : script.runs) {
        frames.insert(frames.end(), size_t(r.count), r.keys);
    }
    return frames;
}

TEST(LabelPlacement, TheRouteArcsLabelsKeepOffEachOther) {
    RouteGoal goal;
    goal.tile = true;
    goal.column = 1;
    goal.row = 2;
    RouteSearchOptions options;
    options.goal = [&goal](const Player& p) { return MeetsGoal(goal, p); };
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_GE(result.goal.frame, 0);
    const std::vector<uint32_t> route = RouteKeysTo(result, result.goal);
    const Player start{};
    Picture picture;
    DrawRouteArcPicture(picture.canvas, SimulatePath(start, route),
                        RouteLeniency(start, route, goal), FindRouteTricks(start, route), goal, 0);
    EXPECT_GT(picture.labels.drawn.size(), 4u * 40);
    EXPECT_EQ(Overlaps(picture.labels), "");
    EXPECT_EQ(OutOfPlace(picture), "");
}

// The standing maps: a number or a reason's letter on each tile, and the
// legends in their column, the key to every reason among them.
TEST(LabelPlacement, TheStandingMapsKeepTheirLabelsApartAndTheirLegendsInTheColumn) {
    const RouteSearchResult result = SearchRoutes({});
    ASSERT_TRUE(result.complete);
    UnreachableMap why = WhyUnreachableEverywhere(result, DEFAULT_TUNING);
    // Every kind, for the longest key (the search of all 32 choices and a
    // cut search give the last two).
    why.tiles[3][2].kind = WHY_BOTH_DIRECTIONS;
    why.tiles[5][3].kind = WHY_TOO_HIGH;
    Picture map;
    DrawStandingMapPicture(map.canvas, result, why, true);
    EXPECT_GE(map.labels.drawn.size(), 4u * STAGE_ROWS * STAGE_COLUMNS);
    EXPECT_EQ(Overlaps(map.labels), "");
    EXPECT_EQ(OutOfPlace(map), "");

    // The change map, under names far too long for the column.
    StandingFrames before, after;
    for (int32_t row = 0; row < STAGE_ROWS; ++row) {
        for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
            before.frames[row][column] = result.tiles[row][column].frame;
            after.frames[row][column] = result.tiles[row][column].frame / 2;
        }
    }
    Picture change;
    DrawStandingChangePicture(change.canvas, before, after, std::string(60, 'A') + ".toml",
                              std::string(60, 'B') + ".toml");
    EXPECT_GT(change.labels.drawn.size(), 4u * 2 * 36);
    EXPECT_EQ(Overlaps(change.labels), "");
    EXPECT_EQ(OutOfPlace(change), "");
}

// A name too long for its room is cut with "...": as much of it as fits.
TEST(LabelPlacement, ALongLabelIsCutWithAnEllipsis) {
    const struct {
        const char* text;
        int32_t width;
        const char* fitted;
    } cases[] = {
        {"GAME", 120, "GAME"},                                   // fits: as it is
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", 120, "ABCDEFGHIJKL..."},  // 15 letters of 8 pixels
        {"A VERY LONG NAME", 90, "A VERY L..."},
        {"TOP ONLY", 10, "."},  // room for one dot alone
        {"X", 6, ""},           // for nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FitLabel(c.text, c.width, 2), c.fitted);
        EXPECT_LE(LabelWidth(FitLabel(c.text, c.width, 2), 2), c.width);
    }
}

TEST(LabelPlacement, TheTraceArcAndTheReachKeepTheirLabelsApart) {
    Picture arc;
    DrawPath(arc.canvas, SimulatePath(Player{}, ScriptFrames("ladder_climb.keys")));
    DrawLeftOut(arc.canvas, 6, DrawPathLegend(arc.canvas, 6, 90, 2) + 8);
    EXPECT_GT(arc.labels.drawn.size(), 4u * 10);
    EXPECT_EQ(Overlaps(arc.labels), "");
    EXPECT_EQ(OutOfPlace(arc), "");

    // The README's reach: from frame 80 of 70 frames right and 10 standing.
    Game game;
    ScriptedKeys keys;
    ConnectScriptedKeys(game, keys);
    for (int32_t f = 1; f <= 80; ++f) {
        keys.current = f <= 70 ? FRAME_KEY_RIGHT : 0u;
        UpdatePlayer(game);
    }
    const Player at = game.player;
    Picture reach;
    PathStyle style;
    DrawReach(reach.canvas, ComputeReach(at), style);
    EXPECT_GT(reach.labels.drawn.size(), 4u * 5);
    EXPECT_EQ(Overlaps(reach.labels), "");
    EXPECT_EQ(OutOfPlace(reach), "");
}

}  // namespace

namespace {

// Under block 5,6 a full jump from the floor meets the block (its head would
// rise to 221, the block's bottom is at 224); at the start, under nothing,
// it rises whole.
TEST(HeadBump, TheRiseCutByABlockIsFoundAndAnOpenOneIsNot) {
    auto bumps = [](int32_t runFrames) {
        std::vector<FrameKeys> keys(size_t(runFrames), FRAME_KEY_RIGHT);
        keys.insert(keys.end(), 10, 0u);
        keys.insert(keys.end(), 20, FRAME_KEY_X);
        keys.insert(keys.end(), 40, 0u);
        const std::vector<PathPoint> points = SimulatePath(Player{}, keys);
        int32_t found = 0;
        for (size_t i = 1; i < points.size(); ++i) {
            found += HeadBumped(points[i - 1], points[i]) ? 1 : 0;
        }
        return std::pair{found, points[size_t(runFrames)].x};
    };
    EXPECT_EQ(bumps(0).first, 0);
    bool under = false;
    for (int32_t frames = 40; frames <= 70 && !under; ++frames) {
        const auto [found, x] = bumps(frames);
        // The hit box wholly under the block's columns.
        if (x + HIT_LEFT >= 160 && x + HIT_RIGHT <= 192) {
            EXPECT_EQ(found, 1) << "x " << x;
            under = true;
        }
    }
    EXPECT_TRUE(under);
}

}  // namespace
