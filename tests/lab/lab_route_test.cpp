// The lab's route search: a tile picked with P and the arrows, the route
// from the shown frame played as a new take that stands on it in the frames
// the search found, and the standing map as a drawing.
#include <gtest/gtest.h>

#include "analysis/route_search.h"
#include "lab/lab.h"
#include "lab/takes.h"
#include "platform/null/null_backend.h"
#include "platform/platform.h"
#include "player/game.h"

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
    }
    void TearDown() override { NullReset(); }
    void Press(int32_t control) {
        LabControl(lab, control, true);
        LabControl(lab, control, false);
    }
    const Player& Shown() const { return lab.timeline.records[size_t(lab.timeline.frame)]; }
};

TEST_F(LabRouteTest, ArrowsAndReturnPlayTheFastestRouteToTheTileAsANewTake) {
    // Some frames of a run first: the take starts from the frame shown.
    held.current = FRAME_KEY_RIGHT;
    ASSERT_TRUE(PauseAt(lab, 20));
    held.current = 0;
    Press(CONTROL_P);
    ASSERT_TRUE(lab.route.choosing);
    EXPECT_TRUE(lab.paused);
    const int32_t startColumn = lab.route.column;
    EXPECT_EQ(lab.route.row, 12);  // the foot's tile, on the floor
    for (int i = 0; i < 3; ++i) {
        Press(CONTROL_ARROW_RIGHT);
    }
    Press(CONTROL_ARROW_UP);
    Press(CONTROL_ARROW_DOWN);
    EXPECT_EQ(lab.route.column, startColumn + 3);
    const int32_t takeBefore = ShownTake(lab).number;
    Press(CONTROL_RETURN);
    EXPECT_FALSE(lab.route.choosing);
    ASSERT_NE(ShownTake(lab).number, takeBefore) << lab.message;
    EXPECT_FALSE(lab.paused);

    // The route's length, as the search finds it from the record shown.
    RouteSearchOptions options;
    options.start = Shown();
    const int32_t column = startColumn + 3;
    options.goal = [column](const Player& p) {
        int32_t c = 0, r = 0;
        return StandingTile(p, c, r) && c == column && r == 12;
    };
    const RouteSearchResult result = SearchRoutes(options);
    ASSERT_GT(result.goal.frame, 0);
    EXPECT_EQ(TakeLength(lab, lab.takes.shown), 20 + result.goal.frame);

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
    EXPECT_EQ(ShownTake(lab).number, takeBefore);
    EXPECT_EQ(lab.message.rfind("no route to tile 0,11", 0), 0u) << lab.message;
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
    ASSERT_TRUE(lab.drawings.map);
    EXPECT_EQ(lab.route.mapFrame, 0);
    EXPECT_EQ(lab.route.map.tiles[12][4].frame, 34);
    EXPECT_EQ(lab.route.map.tiles[12][0].frame, -1);
    EXPECT_TRUE(lab.route.map.levels.empty());
    EXPECT_NE(stageArea(), before);
    Press(CONTROL_F6);
    EXPECT_EQ(stageArea(), before);
}

}  // namespace
