// Climbing the ladder: the full climbs, the cell alternation and the ways off.
#include <gtest/gtest.h>

#include "game/player/sheet_cells.h"
#include "test_support.h"

namespace {

// Plays the ladder frame by frame with scripted keys and checks the character's record afterwards:
// height, state, cell, counter and jump latch. ClimbUntilOff gathers a ClimbResult over one whole
// climb, and FullClimb compares it with fixed numbers for both facings. The OnLadder tests start
// with the ladder already taken from the floor, while the LadderLatch tests take it themselves and
// set the jump latch by hand.
struct ClimbResult {
    int framesToLeave = 0;
    int cellChanges = 0;
    std::vector<int> changeFrames;
};

// Holds key until the character leaves the ladder, counting the climbing
// cell changes.
ClimbResult ClimbUntilOff(GameFixture& f, int32_t key) {
    ClimbResult result;
    // The cap of 500 frames ends the loop if the character never gets off. Called off the ladder,
    // the loop does not run and the counts stay 0.
    for (int frame = 1; frame <= 500 && f.player().state == STATE_LADDER; ++frame) {
        const int32_t cellX = f.player().cellX;
        f.Frame({key});
        // The state is asked again after the frame, so the standing cell that comes with leaving
        // is not counted as a climbing change.
        if (f.player().state == STATE_LADDER && f.player().cellX != cellX) {
            ++result.cellChanges;
            result.changeFrames.push_back(frame);
        }
        result.framesToLeave = frame;
    }
    return result;
}

struct ClimbCase {
    const char* name;
    int32_t facing;
    FrameId entryCell;
};

class FullClimb : public testing::TestWithParam<ClimbCase> {};

TEST_P(FullClimb, UpFromTheFloorAndDownAgainIn129FramesEach) {
    const ClimbCase c = GetParam();
    GameFixture f;
    Player& p = f.player();
    p.x = 360;
    p.facing = c.facing;
    f.Frame({KEY_K});
    ASSERT_EQ(p.state, STATE_LADDER);
    EXPECT_TRUE(IsCell(p, c.entryCell));
    const ClimbResult up = ClimbUntilOff(f, KEY_K);
    // Climbing goes from y 324 to 68, 256 pixels at 2 a frame, which makes 128 frames; frame 129
    // steps off to y 36.
    EXPECT_EQ(up.framesToLeave, 129);
    // A change every seventh climbing frame: 7, 14 and so on to 126, which is 18 times 7. The next
    // would need frame 133.
    EXPECT_EQ(up.cellChanges, 18);
    ASSERT_FALSE(up.changeFrames.empty());
    EXPECT_EQ(up.changeFrames.front(), 7);
    EXPECT_EQ(up.changeFrames.back(), 126);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.prevState, STATE_LADDER);
    EXPECT_EQ(p.y, 36.0f);
    EXPECT_EQ(p.x, 368.0f);
    EXPECT_EQ(p.counter, 0);
    EXPECT_TRUE(IsCell(p, c.facing == FACING_RIGHT ? FRAME_STAND_RIGHT : FRAME_STAND_LEFT));

    // Taking the ladder from the top moves the character from 36 to 68 at once, the height where
    // the climb up ended, so the way down also takes 129 frames.
    f.Frame({KEY_J});
    ASSERT_EQ(p.state, STATE_LADDER);
    EXPECT_EQ(p.y, 68.0f);
    const ClimbResult down = ClimbUntilOff(f, VK_DOWN);
    EXPECT_EQ(down.framesToLeave, 129);
    EXPECT_EQ(down.cellChanges, 18);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.y, 324.0f);
}

INSTANTIATE_TEST_SUITE_P(Facings, FullClimb,
                         testing::Values(ClimbCase{"FacingRight", FACING_RIGHT, FRAME_CLIMB_B},
                                         ClimbCase{"FacingLeft", FACING_LEFT, FRAME_CLIMB_A}),
                         [](const testing::TestParamInfo<ClimbCase>& info) {
                             return info.param.name;
                         });

// A fixture standing on the ladder, one frame after taking it from the floor.
struct OnLadder : GameTest {
    OnLadder() {
        player().x = 368;
        Frame({KEY_K});
    }
};

TEST_F(OnLadder, UpAndDownTogetherClimbUp) {
    Frame({KEY_K, KEY_J});
    EXPECT_EQ(player().y, 322.0f);
}

TEST_F(OnLadder, HangingStillKeepsCounterAndCellAndIgnoresSides) {
    // Three climbing frames leave the counter short of a cell change, so both a reset and a
    // further count in the 60 frames without climbing would show.
    Frames(3, {KEY_K});
    const Player before = player();
    Frames(20, {KEY_H});
    Frames(20, {VK_RIGHT});
    Frames(20);
    EXPECT_EQ(player().y, before.y);
    EXPECT_EQ(player().x, before.x);
    EXPECT_EQ(player().counter, before.counter);
    EXPECT_EQ(player().cellX, before.cellX);
    EXPECT_EQ(player().facing, before.facing);
    EXPECT_EQ(player().state, STATE_LADDER);
}

TEST_F(OnLadder, OnlyClimbingFramesCountTowardsTheCellChange) {
    const int32_t entryCellX = player().cellX;
    // Three frames up and three down make six climbing frames; the five still ones between them
    // must not count, or the cell would change too early.
    Frames(3, {KEY_K});
    Frames(5);
    Frames(3, {KEY_J});
    EXPECT_EQ(player().cellX, entryCellX);
    Frame({KEY_J});  // the seventh climbing frame
    EXPECT_NE(player().cellX, entryCellX);
    EXPECT_EQ(player().counter, 0);
}

TEST_F(OnLadder, JumpLetsGoIntoAFall) {
    Frames(10, {KEY_K});
    const int32_t cellX = player().cellX;
    const float y = player().y;
    // Letting go takes two frames: this one only changes the state, the next one starts the fall,
    // and y stays the same through both.
    Frame({KEY_X});
    EXPECT_EQ(player().state, STATE_JUMP);
    EXPECT_EQ(player().prevState, STATE_LADDER);
    EXPECT_EQ(player().counter, 0);
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_USED);
    EXPECT_EQ(player().cellX, cellX);  // the climbing cell stays this frame
    Frame({KEY_X});
    EXPECT_EQ(player().jumpPhase, JUMP_FALL);
    EXPECT_EQ(player().y, y);
    EXPECT_TRUE(IsCell(player(), FRAME_JUMP_RIGHT));
}

TEST(LadderLatch, JumpHeldWhileTakingTheLadderMustBeReleasedFirst) {
    GameFixture f;
    f.player().x = 368;
    f.player().jumpLatch = JUMP_LATCH_USED;
    f.Frame({KEY_X, KEY_K});
    ASSERT_EQ(f.player().state, STATE_LADDER);
    f.Frames(5, {KEY_X, KEY_K});
    EXPECT_EQ(f.player().state, STATE_LADDER);
    f.Frame({KEY_K});
    EXPECT_EQ(f.player().jumpLatch, JUMP_LATCH_ARMED);
    f.Frame({KEY_X});
    EXPECT_EQ(f.player().state, STATE_JUMP);
}

TEST(LadderLatch, LeavingFramesDoNotPollJump) {
    // Leaving at the top with X just released keeps the latch used.
    GameFixture f;
    f.player().x = 368;
    f.Frame({KEY_K});
    f.player().jumpLatch = JUMP_LATCH_USED;
    f.Frames(127, {KEY_K, KEY_X});
    ASSERT_EQ(f.player().state, STATE_LADDER);
    f.Frame({KEY_K});  // frame 128 on the ladder: still climbing, X up re-arms
    EXPECT_EQ(f.player().jumpLatch, JUMP_LATCH_ARMED);

    // The same release of X, one frame later than above: it now falls on the leaving frame, so the
    // latch is not re-armed.
    GameFixture top;
    top.player().x = 368;
    top.Frame({KEY_K});
    top.player().jumpLatch = JUMP_LATCH_USED;
    top.Frames(128, {KEY_K, KEY_X});
    top.Frame({KEY_K});  // frame 129 leaves the ladder: jump is not polled
    EXPECT_EQ(top.player().state, STATE_STOP);
    EXPECT_EQ(top.player().jumpLatch, JUMP_LATCH_USED);
}

}  // namespace
