// Jumping and falling: the worked jumps, the apex heights, the touch-downs
// and the edge cases of the air.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/player/sheet_cells.h"
#include "test_support.h"

namespace {

// y at the end of each frame, X held for `held` frames from rest.
std::vector<float> JumpHeights(int held, int frames) {
    GameFixture f;
    std::vector<float> ys;
    for (int frame = 1; frame <= frames; ++frame) {
        f.keyboard.held = frame <= held ? KeysOf({KEY_X}) : 0u;
        UpdatePlayer(f.game);
        ys.push_back(f.player().y);
    }
    return ys;
}

TEST(FullJump, FollowsTheWorkedTable) {
    GameFixture f;
    for (int frame = 1; frame <= 42; ++frame) {
        f.Frame({KEY_X});
        const Player& p = f.player();
        ASSERT_EQ(p.y, FULL_JUMP_Y[frame - 1]) << "frame " << frame;
        if (frame < 42) {
            ASSERT_EQ(p.state, STATE_JUMP) << "frame " << frame;
            ASSERT_EQ(f.game.landingSounds, 0) << "frame " << frame;
        }
        if (frame == 14) {
            EXPECT_EQ(p.fullRiseDone, 1);
        }
        if (frame == 20) {
            EXPECT_EQ(p.jumpPhase, JUMP_FALL);
        }
        if (frame <= 39) {
            EXPECT_TRUE(IsCell(p, FRAME_JUMP_RIGHT)) << "frame " << frame;
        }
    }
    const Player& p = f.player();
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.prevState, STATE_JUMP);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(p.jumpStart, 1);
    EXPECT_EQ(p.fullRiseDone, 0);
    EXPECT_EQ(p.hopIndex, 0);
    EXPECT_EQ(p.hopReset, 1);
    EXPECT_TRUE(IsCell(p, FRAME_STAND_RIGHT));
    EXPECT_EQ(f.game.landingSounds, 1);
    // Held through the landing: no new jump until X is seen released.
    f.Frames(10, {KEY_X});
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.jumpLatch, JUMP_LATCH_USED);
}

TEST(FullJump, LandingPoseShowsRunCellsThenStands) {
    GameFixture f;
    f.Frames(39, {KEY_X});
    EXPECT_EQ(f.player().counter, 20);
    EXPECT_EQ(f.player().jumpPhase, JUMP_LAND);
    EXPECT_TRUE(IsCell(f.player(), FRAME_JUMP_RIGHT));  // the touch-down frame
    f.Frame();
    EXPECT_TRUE(IsCell(f.player(), FRAME_RUN_RIGHT_1));
    f.Frame();
    EXPECT_TRUE(IsCell(f.player(), FRAME_RUN_RIGHT_3));
    EXPECT_EQ(f.game.landingSounds, 0);
    f.Frame();
    EXPECT_TRUE(IsCell(f.player(), FRAME_STAND_RIGHT));
    EXPECT_EQ(f.game.landingSounds, 1);
    EXPECT_EQ(f.player().jumpLatch, JUMP_LATCH_ARMED);  // X was up
}

TEST(ShortestHop, FollowsTheWorkedTable) {
    const std::vector<float> expected = {323, 314, 310, 307, 304, 302, 301, 300, 301, 303,
                                         306, 309, 313, 317, 322, 324, 324, 324, 324, 324};
    EXPECT_EQ(JumpHeights(1, 20), expected);
    GameFixture f;
    f.Frame({KEY_X});
    f.Frames(15);
    EXPECT_EQ(f.player().state, STATE_JUMP);
    f.Frame();  // frame 17: touch-down
    EXPECT_EQ(f.player().counter, 20);
    f.Frames(3);
    EXPECT_EQ(f.player().state, STATE_STOP);
    EXPECT_EQ(f.game.landingSounds, 1);
}

TEST(ApexHeight, SetByHowLongXIsHeld) {
    const int heights[] = {24, 34, 43, 52, 60, 68, 75, 82, 88, 94, 99, 103, 107, 107, 107};
    for (int held = 1; held <= 15; ++held) {
        const std::vector<float> ys = JumpHeights(held, 60);
        const float apex = *std::min_element(ys.begin(), ys.end());
        EXPECT_EQ(324 - apex, heights[held - 1]) << held << " frames held";
        EXPECT_EQ(ys.back(), 324.0f);
    }
}

TEST(Steering, BothDirectionsSteerRightAndLandIntoALeftRun) {
    GameFixture f;
    f.Frame({KEY_X});
    float x = f.player().x;
    f.Frame({KEY_H, KEY_L});
    EXPECT_EQ(f.player().x, x + 3);
    EXPECT_EQ(f.player().facing, FACING_RIGHT);
    int frames = 0;
    while (f.player().state == STATE_JUMP && frames++ < 100) {
        f.Frame({KEY_H, KEY_L});
    }
    const Player& p = f.player();
    EXPECT_EQ(p.state, STATE_RUN_LEFT);
    EXPECT_EQ(p.prevState, STATE_JUMP);
    EXPECT_EQ(p.facing, FACING_RIGHT);
    EXPECT_EQ(p.counter, 8);
    EXPECT_EQ(p.running, 1);
    EXPECT_EQ(p.jumpStart, 1);
    EXPECT_EQ(f.game.landingSounds, 1);  // at the touch-down itself
}

TEST(Steering, ClampedAtBothSides) {
    for (auto [start, key, limit] : {std::tuple{0.0f, KEY_H, 0.0f},
                                     {448.0f, KEY_L, 448.0f},
                                     {2.0f, VK_LEFT, 0.0f},
                                     {446.0f, VK_RIGHT, 448.0f}}) {
        GameFixture f;
        f.player().x = start;
        f.Frame({KEY_X});
        f.Frame({KEY_X, key});
        EXPECT_EQ(f.player().x, limit);
    }
}

TEST(Steering, ATurnDuringTheLandingPoseTurnsThePoseCells) {
    GameFixture f;
    f.Frames(39, {KEY_X});
    f.Frame({KEY_H});  // counter 21, now facing left
    EXPECT_TRUE(IsCell(f.player(), FRAME_RUN_LEFT_1));
    EXPECT_EQ(f.player().x, 0.0f);  // clamped
    f.Frame();
    EXPECT_TRUE(IsCell(f.player(), FRAME_RUN_LEFT_3));
    f.Frame({KEY_L});
    EXPECT_TRUE(IsCell(f.player(), FRAME_STAND_RIGHT));
    EXPECT_EQ(f.player().state, STATE_STOP);
}

TEST(TapDuringRun, FallsAndTouchesDownInTheSecondFrame) {
    GameFixture f;
    f.Frames(20, {KEY_L});
    f.Frame({KEY_L, KEY_X});  // the jump starts from the run
    EXPECT_EQ(f.player().state, STATE_JUMP);
    const float y = f.player().y;
    f.Frame({KEY_L});  // take-off finds X released: a fall
    EXPECT_EQ(f.player().jumpPhase, JUMP_FALL);
    EXPECT_EQ(f.player().y, y);
    EXPECT_EQ(f.game.landingSounds, 0);
    f.Frame({KEY_L});  // the step of 1 is pushed back entirely
    EXPECT_EQ(f.player().state, STATE_RUN_RIGHT);
    EXPECT_EQ(f.player().counter, 8);
    EXPECT_EQ(f.game.landingSounds, 1);
}

TEST(Ceiling, BumpStartsTheFallOnePixelBelowContact) {
    GameFixture f;
    Player& p = f.player();
    p.x = 224;  // on the floor under the block of row 8 (y 256 to 288)
    f.Frame({KEY_X});
    for (int i = 0; i < 12 && p.jumpPhase == JUMP_RISE; ++i) {
        f.Frame({KEY_X});
    }
    // The box's top (y + 4) starts falling one pixel below the block's bottom.
    EXPECT_EQ(p.jumpPhase, JUMP_FALL);
    EXPECT_EQ(p.counter, 0);
    EXPECT_EQ(p.hopReset, 1);
    EXPECT_EQ(p.fullRiseDone, 0);
    EXPECT_EQ(p.y + 4, 289.0f);
    int frames = 0;
    while (p.state == STATE_JUMP && frames++ < 100) {
        f.Frame();
    }
    f.Frames(5);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.y, 324.0f);
}

TEST(LadderTop, FallingOntoItLandsAt36) {
    for (float startY : {-20.0f, 0.0f, 10.0f}) {
        GameFixture f;
        Player& p = f.player();
        f.StartFall(368, startY);
        f.FallUntilLanded();
        EXPECT_EQ(p.jumpPhase, JUMP_LAND) << startY;
        EXPECT_EQ(p.y, 36.0f) << startY;
        f.Frames(3);
        EXPECT_EQ(p.state, STATE_STOP);
        EXPECT_EQ(p.y, 36.0f);
        EXPECT_EQ(f.game.landingSounds, 1);
        // A jump from the top of the ladder rises normally.
        f.Frame({KEY_X});
        EXPECT_EQ(p.jumpPhase, JUMP_RISE);
        EXPECT_EQ(p.y, 35.0f);
    }
}

TEST(LetGo, FallsThroughTheLadderOntoTheFloorWithoutTheProbePixel) {
    GameFixture f;
    Player& p = f.player();
    // Let go of the ladder: a jump at its take-off, X already used.
    p.x = 368;
    p.y = 200;
    p.state = STATE_JUMP;
    p.prevState = STATE_LADDER;
    p.jumpLatch = JUMP_LATCH_USED;
    f.Frame({KEY_X});  // take-off: no rise from the ladder, even with X held
    EXPECT_EQ(p.jumpPhase, JUMP_FALL);
    EXPECT_EQ(p.y, 200.0f);  // step 0 and a ladder cell under the box: no extra pixel
    f.Frame();
    EXPECT_EQ(p.y, 201.0f);  // step 1 only
    f.FallUntilLanded();
    EXPECT_EQ(p.y, 324.0f);
    f.Frames(3);
    EXPECT_EQ(p.state, STATE_STOP);
}

TEST(HighestPoint, FromTheRowTwoBlocks) {
    GameFixture f;
    Player& p = f.player();
    p.x = 0;
    p.y = 4;
    std::vector<float> ys;
    for (int frame = 0; frame < 60; ++frame) {
        f.Frame({KEY_X});
        ys.push_back(p.y);
    }
    EXPECT_EQ(*std::min_element(ys.begin(), ys.end()), -67.0f);
    // The rise ends at -65, -66, -67; then fall: 0 step -> -66, then -64 +1 -> -63.
    const auto apex = std::find(ys.begin(), ys.end(), -67.0f);
    ASSERT_NE(apex, ys.end());
    ASSERT_LT(apex + 2, ys.end());
    EXPECT_EQ(*(apex + 1), -66.0f);
    EXPECT_EQ(*(apex + 2), -63.0f);
    EXPECT_EQ(ys.back(), 4.0f);
    EXPECT_EQ(p.state, STATE_STOP);
}

TEST(FallTable, ALongerFallKeepsTheLastStep) {
    GameFixture f;
    Player& p = f.player();
    f.StartFall(100, 0, 45);  // no fall on this stage gets past 41; force one
    for (int frame = 0; frame < 2; ++frame) {
        const float y = p.y;
        f.Frame();
        EXPECT_EQ(p.y - y, 22.0f);  // step 21 plus the probe's pixel
    }
}

}  // namespace
