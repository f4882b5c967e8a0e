// The standing logic, the dispatcher and the frame selections made from rest.
#include <gtest/gtest.h>

#include "game/player/sheet_cells.h"
#include "game/player/stage.h"
#include "test_support.h"

namespace {

using Standing = GameTest;

TEST_F(Standing, StartsOnTheFloorFacingRightWithAJumpReady) {
    const Player& p = player();
    EXPECT_EQ(p.x, 0.0f);
    EXPECT_EQ(p.y, 324.0f);
    EXPECT_TRUE(IsCell(p, FRAME_STAND_RIGHT));
    EXPECT_EQ(p.cellW, 64);
    EXPECT_EQ(p.cellH, 64);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.jumpLatch, JUMP_LATCH_ARMED);
    Frames(10);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.y, 324.0f);
}

TEST_F(Standing, BothDirectionsWriteOnlyPrevStateAndIgnoreJump) {
    player().prevState = STATE_JUMP;
    player().facing = FACING_LEFT;
    SelectFrame(player(), FRAME_STAND_LEFT);
    Frame({KEY_H, VK_RIGHT, KEY_X});
    EXPECT_EQ(player().state, STATE_STOP);
    EXPECT_EQ(player().prevState, STATE_STOP);
    EXPECT_EQ(player().facing, FACING_LEFT);
    EXPECT_TRUE(IsCell(player(), FRAME_STAND_LEFT));
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_ARMED);  // no jump was started
}

TEST_F(Standing, LetterIsPolledBeforeArrowAndRightOnlyWhenLeftHeld) {
    keyboard.Hold({VK_LEFT});
    UpdatePlayer(game);
    // left: H then VK_LEFT; right polled (L, VK_RIGHT) since left held; then
    // right again for the run test, then left for the left run.
    ASSERT_GE(keyboard.polled.size(), 6u);
    EXPECT_EQ(keyboard.polled[0], KEY_H);
    EXPECT_EQ(keyboard.polled[1], VK_LEFT);
    EXPECT_EQ(keyboard.polled[2], KEY_L);
    EXPECT_EQ(keyboard.polled[3], VK_RIGHT);
    EXPECT_EQ(player().state, STATE_RUN_LEFT);
}

TEST_F(Standing, RightFromFacingLeftTurnsAtOnceButKeepsTheCell) {
    player().facing = FACING_LEFT;
    SelectFrame(player(), FRAME_STAND_LEFT);
    Frame({KEY_L});
    EXPECT_EQ(player().state, STATE_RUN_RIGHT);
    EXPECT_EQ(player().facing, FACING_RIGHT);
    EXPECT_TRUE(IsCell(player(), FRAME_STAND_LEFT));
    EXPECT_EQ(player().counter, 1);
}

TEST_F(Standing, JumpStartsOnlyOncePerPress) {
    Frames(60, {KEY_X});
    EXPECT_EQ(player().state, STATE_STOP);  // one jump, landed, no second one
    EXPECT_EQ(game.landingSounds, 1);
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_USED);
    Frame();
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_ARMED);
    Frame({KEY_X});
    EXPECT_EQ(player().state, STATE_JUMP);
}

TEST_F(Standing, JumpReleasedBetweenPollsOfOneFrameIsSeenAtOnce) {
    // X is held for the standing test and the take-off, and up again by the
    // time the rise looks at it: the frame's own step is made, the release is
    // noticed in the same frame and the next frame is already the short hop.
    keyboard.perPoll = HeldForPolls(KEY_X, 2);
    UpdatePlayer(game);
    EXPECT_EQ(player().state, STATE_JUMP);
    EXPECT_EQ(player().jumpPhase, JUMP_RISE);
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_ARMED);
    EXPECT_EQ(player().y, 323.0f);
    keyboard.perPoll = nullptr;
    Frame();
    EXPECT_EQ(player().y, 319.0f);  // hop step 3 plus the ceiling test's pixel
}

TEST_F(Standing, HeldJumpDoesNotKeepTheLadderFromBeingTaken) {
    player().x = 368;
    player().jumpLatch = JUMP_LATCH_USED;
    Frame({KEY_X, KEY_K});
    EXPECT_EQ(player().state, STATE_LADDER);
    EXPECT_EQ(player().jumpLatch, JUMP_LATCH_USED);
}

TEST_F(Standing, DownIsNotTriedWhileUpIsHeld) {
    player().x = 360;  // on the ledge left of the ladder's top: ladder below, none above
    player().y = 36;
    Frame({KEY_K, KEY_J});
    EXPECT_EQ(player().state, STATE_STOP);
    EXPECT_EQ(player().x, 360.0f);
}

struct EntryCase {
    const char* name;
    int32_t facing;
    int32_t key;
    float x, y;
    FrameId cell;
    float xAfter, yAfter;
};

class LadderEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(LadderEntry, PicksTheEntryCellAndPosition) {
    const EntryCase c = GetParam();
    GameFixture f;
    f.player().facing = c.facing;
    f.player().x = c.x;
    f.player().y = c.y;
    f.Frame({c.key});
    EXPECT_EQ(f.player().state, STATE_LADDER);
    EXPECT_EQ(f.player().prevState, STATE_STOP);
    EXPECT_TRUE(IsCell(f.player(), c.cell));
    EXPECT_EQ(f.player().x, c.xAfter);
    EXPECT_EQ(f.player().y, c.yAfter);
    EXPECT_EQ(f.player().counter, 0);
    // No climbing step until the next frame.
    f.Frame({c.key});
    const bool up = c.key == KEY_K || c.key == VK_UP;
    EXPECT_EQ(f.player().y, c.yAfter + (up ? -2.0f : 2.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LadderEntry,
    testing::Values(
        EntryCase{"UpFacingRight", FACING_RIGHT, KEY_K, 360, 324, FRAME_CLIMB_B, 368, 324},
        EntryCase{"UpFacingLeft", FACING_LEFT, VK_UP, 380, 324, FRAME_CLIMB_A, 368, 324},
        EntryCase{"DownFacingRight", FACING_RIGHT, KEY_J, 360, 36, FRAME_CLIMB_A, 368, 68},
        EntryCase{"DownFacingLeft", FACING_LEFT, VK_DOWN, 368, 36, FRAME_CLIMB_B, 368, 68}),
    [](const testing::TestParamInfo<EntryCase>& info) { return info.param.name; });

TEST(Dispatcher, UnknownStatesRunNoHandler) {
    for (int32_t state : UnknownStates()) {
        GameFixture f;
        f.player().state = state;
        f.player().y = 200;  // in the air: any handler would move or change it
        f.Frames(3, {KEY_L, KEY_X, KEY_K});
        EXPECT_EQ(f.player().state, state);
        EXPECT_EQ(f.player().x, 0.0f);
        EXPECT_EQ(f.player().y, 200.0f);
        EXPECT_EQ(f.keyboard.polls, 0) << "state " << state;
    }
}

TEST(Dispatcher, AnyInputLeavesAUsedCellOfFullSize) {
    // A pseudo-random walk over all keys: every cell shown is one of the twelve.
    GameFixture f;
    uint32_t seed = 12345;
    const int32_t keys[] = {KEY_H, KEY_L, KEY_K, KEY_J, KEY_X};
    for (int frame = 0; frame < 20000; ++frame) {
        seed = seed * 1103515245u + 12345u;
        f.keyboard.Release();
        for (int k = 0; k < 5; ++k) {
            if ((seed >> (8 + k * 3)) % 3 == 0) {
                f.keyboard.held |= FrameKeyOf(keys[k]);
            }
        }
        UpdatePlayer(f.game);
        const Player& p = f.player();
        ASSERT_NE(FrameOfCell(p), FRAME_COUNT) << "frame " << frame;
        ASSERT_EQ(p.cellW, 64);
        ASSERT_EQ(p.cellH, 64);
        ASSERT_GE(p.x, 0.0f);
        ASSERT_LE(p.x, 448.0f);
        ASSERT_GE(p.y, -67.0f);
        ASSERT_LE(p.y, 324.0f);
    }
}

}  // namespace
