// The lab's route search: a tile picked with P and the arrows, the route
// from the shown frame played as a new take that stands on it in the frames
// the search found, and the standing map as a drawing.
#include "programs/lab/lab_route.h"

#include <gtest/gtest.h>

#include <string>

#include "game/player/game.h"
#include "lib/pictures/path_marks.h"
#include "lib/sim/route_plan.h"
#include "lib/sim/route_search.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "programs/lab/canvas.h"
#include "programs/lab/lab.h"
#include "programs/lab/takes.h"

namespace {

struct LabRouteTest : testing::Test {
    Lab lab;
    ScriptedKeys held;

    void SetUp() override {
        NullReset();
        Game reader;
        ConnectScriptedKeys(reader, held);
        NullUseKeys(reader.keys);
        lab.live = LiveKeyReader();
        StartLab(lab, KeyScript{});
        lab.waitsForFirstKey = false;  // the frames go on with no key, as a script's "-"
    }
    void TearDown() override { NullReset(); }
    void Press(int32_t control) {
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    const Player& Shown() const { return lab.timeline.records[size_t(lab.timeline.frame)]; }
};

// The canvas pixel at the centre of a stage tile, through the stage view.
PathFoot TileCentre(Lab& lab, int32_t column, int32_t row) {
    return ToCanvas(StageView(lab.canvas), {float(column * TILE_SIZE + TILE_SIZE / 2),
                                            float(row * TILE_SIZE + TILE_SIZE / 2)});
}

TEST_F(LabRouteTest, APixelOfTheStageAreaIsOnTheTileDrawnThere) {
    struct Case {
        int32_t column, row;
    };
    for (const Case& c : {Case{0, 0}, Case{5, 12}, Case{15, 13}, Case{7, 3}}) {
        const PathFoot centre = TileCentre(lab, c.column, c.row);
        const PathFoot corner = ToCanvas(StageView(lab.canvas),
                                         {float(c.column * TILE_SIZE), float(c.row * TILE_SIZE)});
        int32_t column = -1, row = -1;
        ASSERT_TRUE(StageTileAt(lab, int32_t(centre.x), int32_t(centre.y), column, row));
        EXPECT_EQ(column, c.column);
        EXPECT_EQ(row, c.row);
        // The tile's first pixel is its own; the one before it is the tile
        // to the left (or off the stage area at its left edge).
        if (corner.y >= 0) {
            ASSERT_TRUE(StageTileAt(lab, int32_t(corner.x), int32_t(corner.y), column, row));
            EXPECT_EQ(column, c.column);
            EXPECT_EQ(row, c.row);
            const bool left =
                StageTileAt(lab, int32_t(corner.x) - 1, int32_t(corner.y), column, row);
            EXPECT_EQ(left, c.column > 0);
            if (left) {
                EXPECT_EQ(column, c.column - 1);
            }
        }
    }
    // Off the stage area: left of it, on the panel, on the timeline.
    int32_t column = 0, row = 0;
    EXPECT_FALSE(StageTileAt(lab, -1, 100, column, row));
    EXPECT_FALSE(StageTileAt(lab, LAB_STAGE_WIDTH, 100, column, row));
    EXPECT_FALSE(StageTileAt(lab, 100, LAB_STAGE_HEIGHT, column, row));
}

// The ways to pick the target tile, three columns right of the foot's on
// the floor, with what must not pick it first.
void PickByArrows(LabRouteTest& t, int32_t column) {
    t.Press(CONTROL_P);
    ASSERT_TRUE(t.lab.route.choosing);
    EXPECT_TRUE(t.lab.paused);
    EXPECT_EQ(t.lab.route.column, column - 3);  // the foot's tile, on the floor
    EXPECT_EQ(t.lab.route.row, 12);
    for (int i = 0; i < 3; ++i) {
        t.Press(CONTROL_ARROW_RIGHT);
    }
    t.Press(CONTROL_ARROW_UP);
    t.Press(CONTROL_ARROW_DOWN);
    EXPECT_EQ(t.lab.route.column, column);
    t.Press(CONTROL_RETURN);
}

void PickByClick(LabRouteTest& t, int32_t column) {
    const PathFoot at = TileCentre(t.lab, column, 12);
    const int32_t x = int32_t(at.x), y = int32_t(at.y);
    const int32_t takeBefore = ShownTake(t.lab).number;
    // Without a target being picked a click on the stage is not the route's.
    EXPECT_FALSE(LabRoutePointer(t.lab, x, y, POINTER_PRESS));
    t.Press(CONTROL_P);
    ASSERT_TRUE(t.lab.route.choosing);
    // A drag or a release over the tile picks nothing; nor does a press off
    // the stage area.
    LabPointer(t.lab, x, y, POINTER_DRAG);
    LabPointer(t.lab, x, y, POINTER_RELEASE);
    EXPECT_FALSE(LabRoutePointer(t.lab, LAB_STAGE_WIDTH + 20, y, POINTER_PRESS));
    EXPECT_TRUE(t.lab.route.choosing);
    EXPECT_EQ(ShownTake(t.lab).number, takeBefore);
    LabPointer(t.lab, x, y, POINTER_PRESS);
}

struct Picking {
    const char* name;
    void (*pick)(LabRouteTest&, int32_t column);
};

class LabRoutePicking : public LabRouteTest, public testing::WithParamInterface<Picking> {};

TEST_P(LabRoutePicking, PlaysTheFastestRouteToThePickedTileAsANewTake) {
    // Some frames of a run first: the take starts from the frame shown.
    held.current = FRAME_KEY_RIGHT;
    ASSERT_TRUE(PauseAt(lab, 20));
    held.current = 0;
    const Player start = Shown();
    const int32_t column = int32_t(FootOf(start).x) / TILE_SIZE + 3;
    const int32_t takeBefore = ShownTake(lab).number;
    GetParam().pick(*this, column);
    if (HasFatalFailure()) {
        return;
    }
    FinishLabSearch(lab, true);
    EXPECT_FALSE(lab.route.choosing);
    EXPECT_EQ(lab.route.column, column);
    EXPECT_EQ(lab.route.row, 12);
    ASSERT_NE(ShownTake(lab).number, takeBefore) << lab.message;
    EXPECT_FALSE(lab.paused);

    // The route's length, as the search finds it from the record shown.
    RouteSearchOptions options;
    options.start = start;
    options.goal = [column](const Player& p) {
        int32_t c = 0, r = 0;
        return StandingTile(p, c, r) && c == column && r == 12;
    };
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_GT(result.goal.frame, 0);
    EXPECT_EQ(TakeLength(lab, lab.takes.shown), 20 + result.goal.frame);

    // Played, the take stands on the tile first in the route's last frame.
    for (int tick = 0; tick < 10000 && lab.timeline.frame < 20 + result.goal.frame; ++tick) {
        LabTick(lab);
    }
    EXPECT_EQ(lab.timeline.frame, 20 + result.goal.frame);
    int32_t c = 0, r = 0;
    ASSERT_TRUE(StandingTile(Shown(), c, r));
    EXPECT_EQ(c, column);
    EXPECT_EQ(r, 12);
    for (int64_t f = 20; f < lab.timeline.frame; ++f) {
        const bool there =
            StandingTile(lab.timeline.records[size_t(f)], c, r) && c == column && r == 12;
        EXPECT_FALSE(there) << "stood there already at frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, LabRoutePicking,
                         testing::Values(Picking{"ArrowsAndReturn", PickByArrows},
                                         Picking{"AClickOnTheTile", PickByClick}),
                         [](const testing::TestParamInfo<Picking>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(LabRouteTest, TheSearchRunsBesideTheFramesAndIsCancelledWhenDropped) {
    // The whole map: long enough that it is still running at the next tick.
    Press(CONTROL_F6);
    ASSERT_TRUE(lab.route.job);
    EXPECT_EQ(lab.message, "searching the map... (Q stops it)");
    ASSERT_FALSE(lab.paused);
    const int64_t frame = lab.timeline.frame;
    for (int tick = 0; tick < 5; ++tick) {
        LabTick(lab);
    }
    EXPECT_GT(lab.timeline.frame, frame);  // the frames went on
    Press(CONTROL_P);
    Press(CONTROL_RETURN);  // one search at a time
    EXPECT_EQ(lab.message, "searching... (one search at a time; Q stops it)");
    // Dropped (as when the lab ends): cancelled, and its thread waited for.
    lab.route.job.reset();
    EXPECT_EQ(lab.route.mapFrame, -1);

    lab.route.maxFrames = 30;
    Press(CONTROL_F6);
    Press(CONTROL_F6);
    FinishLabSearch(lab, true);
    EXPECT_FALSE(lab.route.job);
    EXPECT_EQ(lab.route.mapFrame, lab.timeline.frame);
    EXPECT_EQ(lab.message.rfind("map from frame", 0), 0u) << lab.message;
    LabTick(lab);
    EXPECT_EQ(lab.message.rfind("map from frame", 0), 0u) << lab.message;
    // The map switched off, its message goes with it.
    Press(CONTROL_F6);
    LabTick(lab);
    EXPECT_EQ(lab.message, "");
}

TEST_F(LabRouteTest, AnUnreachableTileIsSaidAndNothingPlays) {
    lab.route.maxFrames = 60;
    Press(CONTROL_P);
    for (int i = 0; i < 5; ++i) {
        Press(CONTROL_ARROW_LEFT);  // column 0: the foot is never there
    }
    EXPECT_EQ(lab.route.column, 0);
    Press(CONTROL_ARROW_UP);  // row 11, in the air: never stood on with these keys
    const int32_t takeBefore = ShownTake(lab).number;
    Press(CONTROL_RETURN);
    FinishLabSearch(lab, true);
    EXPECT_EQ(ShownTake(lab).number, takeBefore);
    EXPECT_EQ(lab.message.rfind("no route to tile 0,11: the foot never gets to column 0", 0), 0u)
        << lab.message;
}

TEST_F(LabRouteTest, TheArrowsAreNoControlsWithoutATarget) {
    Press(CONTROL_ARROW_RIGHT);
    EXPECT_FALSE(lab.route.choosing);
    EXPECT_EQ(lab.route.column, 0);
}

TEST_F(LabRouteTest, TheMapIsSearchedFromTheShownFrameAndDrawn) {
    LoadTextures(lab.display);
    CreateSpriteBatch(lab.display);
    lab.route.maxFrames = 60;
    auto stageArea = [this] {
        const Canvas& canvas = ComposeLab(lab);
        std::vector<uint32_t> pixels;
        for (int32_t row = 0; row < LAB_STAGE_HEIGHT; ++row) {
            const auto from = canvas.pixels.begin() + ptrdiff_t(row) * canvas.width;
            pixels.insert(pixels.end(), from, from + LAB_STAGE_WIDTH);
        }
        return pixels;
    };
    const std::vector<uint32_t> before = stageArea();
    Press(CONTROL_F6);
    FinishLabSearch(lab, true);
    ASSERT_TRUE(lab.drawings.map);
    EXPECT_EQ(lab.route.mapFrame, 0);
    EXPECT_EQ(lab.route.map.tiles[12][4].frame, 34);
    EXPECT_EQ(lab.route.map.tiles[12][0].frame, 0);  // under the start's hit box
    EXPECT_EQ(lab.route.map.tiles[11][0].frame, -1);
    EXPECT_TRUE(lab.route.map.levels.empty());
    EXPECT_NE(stageArea(), before);
    Press(CONTROL_F6);
    EXPECT_EQ(stageArea(), before);
}

}  // namespace
