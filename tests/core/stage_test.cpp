// The stage map and the collision probes.
#include "game/player/stage.h"

#include <gtest/gtest.h>

#include "game/player/player.h"

namespace {

// Builds a player by position alone, leaving the other fields at their defaults. Expected values
// here follow from 32-pixel tiles and feet 60 pixels below y: at y 324 the feet are at 384, the
// top edge of floor row 12.
Player At(float x, float y) {
    Player player;
    player.x = x;
    player.y = y;
    return player;
}

// The later cases rest on these cells: the ladder's top edge is at 3 * 32 = 96, where a player at
// y 36 stands, and block [2][0] carries the one at y 4.
TEST(StageMap, HoldsTheLadderFloorAndStaircase) {
    for (int32_t row = 3; row <= 11; ++row) {
        EXPECT_EQ(StageMap[row][12], TILE_LADDER) << "row " << row;
    }
    for (int32_t column = 0; column < STAGE_COLUMNS; ++column) {
        EXPECT_EQ(StageMap[12][column], TILE_BLOCK);
        EXPECT_EQ(StageMap[13][column], TILE_GROUND);
    }
    EXPECT_EQ(StageMap[10][9], TILE_BLOCK);
    EXPECT_EQ(StageMap[8][7], TILE_BLOCK);
    EXPECT_EQ(StageMap[2][0], TILE_BLOCK);
}

TEST(StageMap, OutsideCellsArePassableAndNoLadder) {
    for (auto [row, column] : {std::pair{-1, 0}, {14, 3}, {5, -1}, {5, 16}, {-100, 100}}) {
        EXPECT_EQ(TileAt(row, column), TILE_EMPTY);
    }
    // Tile 0 is solid, so an empty cell is not 0 and a zeroed map cell would be a block.
    EXPECT_TRUE(IsSolidTile(0));
    EXPECT_TRUE(IsSolidTile(1));
    EXPECT_TRUE(IsSolidTile(TILE_BLOCK));
    EXPECT_TRUE(IsSolidTile(TILE_GROUND));
    EXPECT_FALSE(IsSolidTile(TILE_LADDER));
    EXPECT_FALSE(IsSolidTile(TILE_EMPTY));
}

TEST(ResolveCollision, RestingOnASurfaceIsNoOverlap) {
    Player player = At(0, 324);
    EXPECT_EQ(ResolveCollision(player, DEFAULT_TUNING.collision, +1, 0), 0);
    EXPECT_EQ(player.x, 0);
    EXPECT_EQ(player.y, 324);
}

// The last two arguments are the vertical and the horizontal step just made; the push goes back
// against them. Here 244 + 47 = 291 is 3 pixels past the block's edge at 288.
TEST(ResolveCollision, AStepIntoAWallEndsFlushWithIt) {
    Player player = At(244, 324);  // a 3-pixel step right from 241, into the row-10 blocks
    EXPECT_EQ(ResolveCollision(player, DEFAULT_TUNING.collision, 0, +3), 1);
    EXPECT_EQ(player.x, 241);  // x + 47 = 288 touches the block at column 9
    EXPECT_EQ(player.y, 324);
}

TEST(ResolveCollision, LadderFootPushesUpOutOfTheFloor) {
    Player player = At(368, 326);
    EXPECT_EQ(ResolveCollision(player, DEFAULT_TUNING.collision, +2, 0), 1);
    EXPECT_EQ(player.y, 324);
}

// With no step to go back along, the overlap is still reported but the player stays in it.
TEST(ResolveCollision, BothDirectionsZeroEndsWithoutMoving) {
    Player overlapping = At(0, 330);  // 6 pixels into the floor
    EXPECT_EQ(ResolveCollision(overlapping, DEFAULT_TUNING.collision, 0, 0), 1);
    EXPECT_EQ(overlapping.y, 330);
    Player clear = At(0, 200);
    EXPECT_EQ(ResolveCollision(clear, DEFAULT_TUNING.collision, 0, 0), 0);
}

// Both axes are pushed back together: the feet are 2 pixels into the floor (326 + 60 = 386), so x
// also loses 2, even past the stage's left edge.
TEST(ResolveCollision, DiagonalPushMovesBothAxes) {
    Player player = At(0, 326);
    EXPECT_EQ(ResolveCollision(player, DEFAULT_TUNING.collision, +1, +1), 1);
    EXPECT_EQ(player.y, 324);
    EXPECT_EQ(player.x, -2);
}

// A result of 0 means supported with y kept; 1 means nothing underfoot, and y has already moved
// down one pixel.
struct FloorCase {
    float x, y;
    int32_t result;
    float yAfter;
};

class ProbeFloorTest : public testing::TestWithParam<FloorCase> {};

TEST_P(ProbeFloorTest, ReportsSupportAndMovesY) {
    const FloorCase c = GetParam();
    Player player = At(c.x, c.y);
    EXPECT_EQ(ProbeFloor(player, DEFAULT_TUNING.collision), c.result);
    EXPECT_EQ(player.y, c.yAfter);
    EXPECT_EQ(player.x, c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProbeFloorTest,
                         testing::Values(FloorCase{0, 324, 0, 324},    // on the floor
                                         FloorCase{0, 200, 1, 201},    // open air
                                         FloorCase{368, 36, 0, 36},    // top of the ladder
                                         FloorCase{368, 200, 0, 200},  // inside the ladder
                                         FloorCase{288, 260, 0, 260},  // row-10 blocks
                                         FloorCase{0, 4, 0, 4}));      // row-2 blocks

// Direction -1 looks for a ladder upwards, +1 downwards; when none is found x stays as it was.
struct LadderCase {
    float x, y;
    int32_t direction;
    int32_t result;
    float xAfter;
};

class ProbeLadderTest : public testing::TestWithParam<LadderCase> {};

TEST_P(ProbeLadderTest, FindsTheLadderAndCentresOnIt) {
    const LadderCase c = GetParam();
    Player player = At(c.x, c.y);
    EXPECT_EQ(ProbeLadder(player, c.direction), c.result);
    EXPECT_EQ(player.x, c.xAfter);
    EXPECT_EQ(player.y, c.y);  // never changed
}

// The ladder column spans 384 to 415 and is tested against x + 32, so x from 352 to 383 finds it
// and 351 does not. Centring gives 400 - 32 = 368.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProbeLadderTest,
    testing::Values(LadderCase{352, 324, -1, 1, 368}, LadderCase{383, 324, -1, 1, 368},
                    LadderCase{368, 324, -1, 1, 368}, LadderCase{351, 324, -1, 0, 351},
                    LadderCase{360, 36, +1, 1, 368},   // on the block left of the top
                    LadderCase{360, 324, +1, 0, 360},  // the floor is below, not a ladder
                    LadderCase{368, 36, -1, 0, 368},   // the ledge reads row 0
                    LadderCase{0, 4, -1, 0, 0},        // row-2 blocks: a row above the map
                    LadderCase{368, 4, -1, 0, 368}));

// At y 68 the feet are at 128, the lower edge of the ladder's top tile; at 66 they are inside it,
// and the lift is one whole tile, to 34, not to the ledge's 36.
TEST(ProbeLadderTop, LiftsOnlyPastTheTop) {
    Player onLadder = At(368, 68);
    EXPECT_EQ(ProbeLadderTop(onLadder, DEFAULT_TUNING.collision), 0);
    EXPECT_EQ(onLadder.y, 68);
    Player pastTop = At(368, 66);
    EXPECT_EQ(ProbeLadderTop(pastTop, DEFAULT_TUNING.collision), 1);
    EXPECT_EQ(pastTop.y, 34);
}

}  // namespace
