// Running: the course of a run, its ways out and its edge cases.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "game/player/sheet_cells.h"
#include "test_support.h"

namespace {

// One checkpoint of a run: what the player's record holds at the end of the given frame, counted
// from 1. The rows of a course must rise by frame, because the test steps a single game forward
// from row to row and cannot go back.
struct CourseRow {
    int frame;
    int32_t counter;
    int32_t running;
    float x;
    FrameId cell;
};

// Right held from rest: the counter, running flag, position and cell at the
// end of chosen frames.
constexpr CourseRow RIGHT_RUN_COURSE[] = {
    {1, 1, 0, 0, FRAME_STAND_RIGHT},     {2, 0, 1, 0, FRAME_STAND_RIGHT},
    {3, 1, 1, 0, FRAME_STAND_RIGHT},     {6, 4, 1, 0, FRAME_STAND_RIGHT},
    {7, 5, 1, 2, FRAME_STAND_RIGHT},     {10, 8, 1, 8, FRAME_STAND_RIGHT},
    {11, 9, 1, 10, FRAME_RUN_RIGHT_1},   {12, 10, 1, 13, FRAME_RUN_RIGHT_1},
    {15, 13, 1, 22, FRAME_RUN_RIGHT_1},  {16, 14, 1, 25, FRAME_RUN_RIGHT_2},
    {21, 19, 1, 40, FRAME_RUN_RIGHT_3},  {25, 23, 1, 52, FRAME_RUN_RIGHT_3},
    {26, 25, 1, 55, FRAME_RUN_RIGHT_2},  {27, 26, 1, 58, FRAME_RUN_RIGHT_2},
    {31, 30, 1, 70, FRAME_RUN_RIGHT_1},  {36, 35, 1, 85, FRAME_RUN_RIGHT_2},
    {41, 40, 1, 100, FRAME_RUN_RIGHT_3}, {45, 44, 1, 112, FRAME_RUN_RIGHT_3},
    {46, 25, 1, 115, FRAME_RUN_RIGHT_2}, {47, 26, 1, 118, FRAME_RUN_RIGHT_2},
};

// The table shows the run's stages. Frame 1 is the start-up; frame 2 sets running and puts the
// counter back to 0. Counters 1 to 4 stand still, 5 to 9 move 2 pixels a frame (x 10 at counter 9)
// and from 10 on it is 3 (x 13). The counter steps from 23 to 25 between frames 25 and 26, and
// from 44 back to 25 between frames 45 and 46, so the cycle then repeats every 20 frames while x
// goes on without a break.
TEST(RunCourse, RightHeldFromRestFollowsTheTable) {
    GameFixture f;
    f.keyboard.Hold({KEY_L});
    int frame = 0;
    for (const CourseRow& row : RIGHT_RUN_COURSE) {
        // The frame count lives outside the row loop, so this steps just the gap to the next
        // checkpoint: from frame 3 to frame 6 it makes three updates.
        while (frame < row.frame) {
            UpdatePlayer(f.game);
            ++frame;
        }
        const Player& p = f.player();
        EXPECT_EQ(p.state, STATE_RUN_RIGHT) << "frame " << frame;
        EXPECT_EQ(p.counter, row.counter) << "frame " << frame;
        EXPECT_EQ(p.running, row.running) << "frame " << frame;
        EXPECT_EQ(p.x, row.x) << "frame " << frame;
        EXPECT_TRUE(IsCell(p, row.cell)) << "frame " << frame;
        EXPECT_EQ(p.y, 324.0f);
    }
}

// Two games run in step and are compared after each update. The left one starts at x 448, the
// right-hand limit, so 448 minus its x is the distance run: in frame 12 the right run is at 13 and
// the left one at 435. The arrow keys are held here, where the course above holds L.
TEST(RunCourse, LeftRunIsTheMirrorImage) {
    GameFixture right;
    GameFixture left;
    left.player().x = 448;
    right.keyboard.Hold({VK_RIGHT});
    left.keyboard.Hold({VK_LEFT});
    const std::pair<FrameId, FrameId> twins[] = {{FRAME_STAND_RIGHT, FRAME_STAND_LEFT},
                                                 {FRAME_RUN_RIGHT_1, FRAME_RUN_LEFT_1},
                                                 {FRAME_RUN_RIGHT_2, FRAME_RUN_LEFT_2},
                                                 {FRAME_RUN_RIGHT_3, FRAME_RUN_LEFT_3}};
    for (int frame = 1; frame <= 40; ++frame) {  // before the row-10 blocks
        UpdatePlayer(right.game);
        UpdatePlayer(left.game);
        ASSERT_EQ(left.player().counter, right.player().counter) << frame;
        ASSERT_EQ(448 - left.player().x, right.player().x) << frame;
        bool mirrored = frame == 1;  // frame 1 keeps the earlier standing cell
        // The pair is not tied to the frame: it is enough that both games show the two halves of
        // one twin, whichever it is.
        for (auto [r, l] : twins) {
            mirrored = mirrored || (IsCell(right.player(), r) && IsCell(left.player(), l));
        }
        ASSERT_TRUE(mirrored) << frame;
        // Facing must have turned by the end of frame 1, although the cell has not yet followed.
        ASSERT_EQ(left.player().facing, FACING_LEFT);
    }
}

// The ways out of a run: keys held for a number of frames, in turn, then the
// record. A field left at ANY is not checked.
constexpr int32_t ANY = -99;

// One stretch of input: the same keys down for a number of frames. An empty list is a stretch with
// everything released.
struct Hold {
    int frames;
    std::vector<int32_t> keys;
};

// The record is checked once, after the last stretch. The cases fill the fields by position, so
// one that wants a later field has to write ANY, or -1 for x, in the places before it.
struct WayOutCase {
    const char* name;
    std::vector<Hold> holds;
    int32_t state, prevState = ANY, facing = ANY, running = ANY, counter = ANY;
    float x = -1;                // below 0: not checked
    FrameId cell = FRAME_COUNT;  // FRAME_COUNT: not checked
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name where it would
// otherwise dump the bytes of the struct. It must stay in the namespace of the type.
void PrintTo(const WayOutCase& c, std::ostream* os) {
    *os << c.name;
}

class RunWaysOut : public testing::TestWithParam<WayOutCase> {};

// All stretches play on one game, so the state left by one is the start of the next.
// LeftDuringARightRunStepsThenStopsFacingRight shows it: 20 frames bring x to 37, then the single
// frame with both keys still makes its 3-pixel step to 40 before the state ends as STATE_STOP.
TEST_P(RunWaysOut, EndsInTheRecord) {
    const WayOutCase& c = GetParam();
    GameFixture f;
    for (const Hold& hold : c.holds) {
        f.keyboard.held = KeysOf(hold.keys);
        for (int i = 0; i < hold.frames; ++i) {
            UpdatePlayer(f.game);
        }
    }
    const Player& p = f.player();
    EXPECT_EQ(p.state, c.state);
    // The first entry alone names std::tuple; it fixes the element type that the braced entries
    // after it are built with.
    for (auto [want, got, field] : {std::tuple{c.prevState, p.prevState, "prevState"},
                                    {c.facing, p.facing, "facing"},
                                    {c.running, p.running, "running"},
                                    {c.counter, p.counter, "counter"}}) {
        if (want != ANY) {
            EXPECT_EQ(got, want) << field;
        }
    }
    // Zero is a real expectation, as in LingeringTapIgnoresTheOppositeDirection, so the mark for
    // an unchecked x has to be negative.
    if (c.x >= 0) {
        EXPECT_EQ(p.x, c.x);
    }
    if (c.cell != FRAME_COUNT) {
        EXPECT_TRUE(IsCell(p, c.cell));
    }
}

// After 20 frames of a right run the character stands at x 37.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunWaysOut,
    testing::Values(
        WayOutCase{"ReleaseAfterStartUpStops",
                   {{20, {KEY_L}}, {1, {}}},
                   STATE_STOP,
                   STATE_RUN_RIGHT,
                   ANY,
                   0,
                   0,
                   -1,
                   FRAME_STAND_RIGHT},
        WayOutCase{
            "OneFrameTapLingers", {{1, {KEY_L}}, {30, {}}}, STATE_RUN_RIGHT, ANY, ANY, ANY, 1},
        WayOutCase{"LingeringTapIgnoresTheOppositeDirection",
                   {{1, {KEY_L}}, {30, {}}, {5, {KEY_H}}},
                   STATE_RUN_RIGHT,
                   ANY,
                   ANY,
                   ANY,
                   1,
                   0},
        WayOutCase{"LingeringTapEndsTheStartUpOnTheSameDirection",
                   {{1, {KEY_L}}, {30, {}}, {5, {KEY_H}}, {1, {KEY_L}}},
                   STATE_RUN_RIGHT,
                   ANY,
                   ANY,
                   1,
                   0,
                   -1,
                   FRAME_STAND_RIGHT},
        WayOutCase{"LingeringTapStopsOnBoth", {{1, {KEY_L}}, {1, {KEY_H, KEY_L}}}, STATE_STOP},
        WayOutCase{"LingeringTapJumpsOnX", {{1, {KEY_L}}, {1, {KEY_X}}}, STATE_JUMP, ANY, ANY, 0},
        WayOutCase{"RightAndJumpTogetherAtRestJumpInTheSameFrame",
                   {{1, {KEY_L, KEY_X}}},
                   STATE_JUMP,
                   STATE_RUN_RIGHT,
                   FACING_RIGHT,
                   0,
                   0,
                   -1,
                   FRAME_JUMP_RIGHT},
        WayOutCase{"ReleaseAndJumpInOneFrameJumpsFromStop",
                   {{20, {KEY_L}}, {1, {KEY_X}}},
                   STATE_JUMP,
                   STATE_STOP},
        WayOutCase{"LeftDuringARightRunStepsThenStopsFacingRight",
                   {{20, {KEY_L}}, {1, {KEY_L, KEY_H}}},
                   STATE_STOP,
                   ANY,
                   FACING_RIGHT,
                   ANY,
                   ANY,
                   40,
                   FRAME_STAND_RIGHT},
        WayOutCase{"ThenLeftAloneRunsLeft",
                   {{20, {KEY_L}}, {1, {KEY_L, KEY_H}}, {1, {KEY_H}}},
                   STATE_RUN_LEFT,
                   ANY,
                   FACING_LEFT}),
    [](const auto& info) { return std::string(info.param.name); });

// A run at speed to the right, its direction's key changing between the
// start-up test's poll and the run test's: the run test's answer decides.
struct PollCase {
    // Also becomes the suffix of the test's name, so it must be unique in the suite and made of
    // letters and digits, without spaces.
    const char* name;
    // Answers a poll from the key and the number of the poll, so one key can read differently
    // twice within a frame, which a fixed set of held keys cannot express.
    std::function<bool(int32_t, int)> perPoll;
    int32_t state, running, counter;  // counter: ANY is not checked
    float x;
};

void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

class RunPolls : public testing::TestWithParam<PollCase> {};

// The player is put straight into the repeating part of the run (counter 30, running set) and a
// single frame is played. If the run test sees the key down, the counter goes to 31 and x from 0
// to 3; if it sees it up, the run stops with running cleared and x still 0.
TEST_P(RunPolls, TheSecondPollDecides) {
    const PollCase& c = GetParam();
    GameFixture f;
    Player& p = f.player();
    p.state = STATE_RUN_RIGHT;
    p.running = 1;
    p.counter = 30;
    f.keyboard.perPoll = c.perPoll;
    UpdatePlayer(f.game);
    EXPECT_EQ(p.state, c.state);
    EXPECT_EQ(p.running, c.running);
    if (c.counter != ANY) {
        EXPECT_EQ(p.counter, c.counter);
    }
    EXPECT_EQ(p.x, c.x);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunPolls,
                         testing::Values(
                             // L is seen held by the start-up test, released by the run test.
                             PollCase{"ReleaseBetweenTheTwoPollsOfTheOwnDirectionStops",
                                      HeldForPolls(KEY_L, 1), STATE_STOP, 0, ANY, 0.0f},
                             // Up for the start-up test (L, then the arrow), down for the run test.
                             PollCase{
                                 "PressBetweenTheTwoPollsMakesTheRunStep",
                                 [](int32_t key, int poll) { return key == KEY_L && poll >= 2; },
                                 STATE_RUN_RIGHT, 1, 31, 3.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EdgeCase {
    const char* name;
    float startX;
    int32_t key;
    float limit;
};

class RunEdge : public testing::TestWithParam<EdgeCase> {};

// The right case has 48 pixels to go: the course table reaches 46 in frame 23, and the next
// 3-pixel step would pass the limit, so x is held at 448. Both cases are at their limit long
// before frame 120.
TEST_P(RunEdge, XStaysAtTheLimitWhileTheCycleGoesOn) {
    const EdgeCase c = GetParam();
    GameFixture f;
    f.player().x = c.startX;
    f.Frames(120, {c.key});
    EXPECT_EQ(f.player().x, c.limit);
    // Kept to show that one more frame at the limit still moves the counter on.
    const int32_t counter = f.player().counter;
    f.Frame({c.key});
    EXPECT_EQ(f.player().x, c.limit);
    EXPECT_NE(f.player().counter, counter);
    // The counter must be in the repeating part, 25 to 44. With its period of 20 frames, frame 121
    // falls where frame 41 does in the course table, at 40.
    EXPECT_GE(f.player().counter, 25);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunEdge,
                         testing::Values(EdgeCase{"Right", 400, KEY_L, 448},
                                         EdgeCase{"Left", 100, KEY_H, 0}),
                         [](const testing::TestParamInfo<EdgeCase>& info) {
                             return info.param.name;
                         });

// The run is set up by hand in mid-cycle, so it moves 3 pixels from the first frame: 250, 247, 244
// with the blocks still underneath, then 241 without.
TEST(RunLedge, WalkingOffStartsAFallInTheNextFrame) {
    GameFixture f;
    Player& p = f.player();
    p.x = 250;  // on the row-10 blocks, running left at full speed
    p.y = 260;
    p.state = STATE_RUN_LEFT;
    p.facing = FACING_LEFT;
    p.running = 1;
    p.counter = 30;
    SelectFrame(p, FRAME_RUN_LEFT_2);
    f.Frames(2, {KEY_H});
    EXPECT_EQ(p.state, STATE_RUN_LEFT);
    f.Frame({KEY_H});  // x 241: the box leaves the blocks
    EXPECT_EQ(p.x, 241.0f);
    EXPECT_EQ(p.state, STATE_JUMP);
    EXPECT_EQ(p.prevState, STATE_RUN_LEFT);
    EXPECT_EQ(p.counter, 0);
    // Running outlives the change to STATE_JUMP, unlike a jump by key from a run's start, where
    // the cases above expect 0.
    EXPECT_EQ(p.running, 1);
    EXPECT_TRUE(IsCell(p, FRAME_RUN_LEFT_2));  // the run cell stays this frame
    // Drops: 1 (the probe's pixel), then 1, 2, 3, 3, 4 as the fall begins.
    float y = p.y;
    EXPECT_EQ(y, 261.0f);
    // With no keys held, y goes 261, 262, 264, 267, 270, 274; each drop is measured from the frame
    // before.
    for (float drop : {1.0f, 2.0f, 3.0f, 3.0f, 4.0f}) {
        f.Frame();
        EXPECT_EQ(p.y - y, drop);
        y = p.y;
    }
    EXPECT_TRUE(IsCell(p, FRAME_JUMP_LEFT));
}

// The same last step as in the test above, from 244 to 241, but with the opposite key down as
// well, so the fall and the stop meet in one frame.
TEST(RunLedge, BothDirectionsAtTheEdgeStandUnsupported) {
    GameFixture f;
    Player& p = f.player();
    p.x = 244;
    p.y = 260;
    p.state = STATE_RUN_LEFT;
    p.facing = FACING_LEFT;
    p.running = 1;
    p.counter = 30;
    f.Frame({KEY_H, KEY_L});
    EXPECT_EQ(p.x, 241.0f);
    EXPECT_EQ(p.state, STATE_STOP);
    // The order shows here: the state went from the run to STATE_JUMP first, and the stop then
    // replaced it within the same frame. Testing the two the other way round would leave a
    // different record.
    EXPECT_EQ(p.prevState, STATE_JUMP);
    f.Frames(5);
    EXPECT_EQ(p.state, STATE_STOP);
    EXPECT_EQ(p.y, 261.0f);  // stands in the air until something tests the floor
}

// Running is set and the counter is 0, so the start-up is skipped and the frames walk through the
// standstill (counters 1 to 4), the slow stretch (5 to 9) and the first fast frame (10). X is let
// go and pressed again in the first two, to show that neither re-arms the latch.
TEST(RunLatch, OnlyFastFramesRearmTheJump) {
    GameFixture f;
    Player& p = f.player();
    // As after a landing with the jump key still held, the run starting over.
    p.state = STATE_RUN_RIGHT;
    p.running = 1;
    p.counter = 0;
    p.jumpLatch = JUMP_LATCH_USED;
    f.Frames(3, {KEY_L});     // standstill, X up
    f.Frame({KEY_L, KEY_X});  // pressed again within the standstill
    EXPECT_EQ(p.state, STATE_RUN_RIGHT);
    f.Frames(4, {KEY_L});  // slow frames, X up: still not re-armed
    EXPECT_EQ(p.counter, 8);
    EXPECT_EQ(p.jumpLatch, JUMP_LATCH_USED);
    f.Frame({KEY_L, KEY_X});  // slow frame 9 with X: no jump
    EXPECT_EQ(p.state, STATE_RUN_RIGHT);
    f.Frame({KEY_L});  // fast frame, X up: re-armed
    EXPECT_EQ(p.jumpLatch, JUMP_LATCH_ARMED);
    // Re-arming and jumping take two frames: one fast frame with X up, then this one with X down.
    f.Frame({KEY_L, KEY_X});
    EXPECT_EQ(p.state, STATE_JUMP);
}

// Counter 9 is the last slow frame, so entering at 8 gives one step of 2 pixels and then one of 3,
// at counter 10: x 2, then 5.
TEST(RunLanding, ARunEnteredAtCounterEightIsSlowOnceThenFast) {
    GameFixture f;
    Player& p = f.player();
    p.state = STATE_RUN_RIGHT;
    p.running = 1;
    p.counter = 8;
    f.Frame({KEY_L});
    EXPECT_EQ(p.counter, 9);
    EXPECT_EQ(p.x, 2.0f);
    EXPECT_TRUE(IsCell(p, FRAME_RUN_RIGHT_1));
    f.Frame({KEY_L});
    EXPECT_EQ(p.x, 5.0f);
}

// With running already set the first frame ends at counter 1, where a run from rest arrives in
// frame 3. Six frames therefore match frame 8 of that run: counter 6 and two slow steps, x 4.
TEST(RunStart, ARunFromRestWithRunningSetSkipsTheStartUp) {
    GameFixture f;
    f.player().running = 1;
    f.player().facing = FACING_LEFT;
    SelectFrame(f.player(), FRAME_STAND_LEFT);
    f.Frame({KEY_L});
    EXPECT_EQ(f.player().counter, 1);
    // The left-facing cell is still shown after the first frame to the right, as the standstill
    // has not yet picked a new one.
    EXPECT_TRUE(IsCell(f.player(), FRAME_STAND_LEFT));
    f.Frames(5, {KEY_L});
    EXPECT_EQ(f.player().counter, 6);
    EXPECT_EQ(f.player().x, 4.0f);
}

}  // namespace
