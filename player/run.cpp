// Running: the start-up delay, the standstill, the slow and fast speeds and
// the four-pose cycle. RunRight and RunLeft are mirror images; one procedure
// serves both through the table of what differs.
#include "player/handlers.h"
#include "player/rules.h"
#include "player/sheet_cells.h"
#include "player/stage.h"

namespace {

constexpr int32_t RUN_STARTUP_END = 2;     // start-up count that ends the delay
constexpr int32_t RUN_STANDSTILL_END = 5;  // run counter below this: no movement
constexpr int32_t RUN_FAST_FROM = 10;      // run counter above 9: fast
constexpr int32_t RUN_SLOW_STEP = 2;
constexpr int32_t RUN_FAST_STEP = 3;
// The cycle position is (counter - RUN_STANDSTILL_END) modulo 21, but the
// counter never gets there: at position 19 it jumps to RUN_CYCLE_RESTART
// (position 20), and the next frame's count wraps to position 0. So the run
// repeats every 20 frames and position 20 is never acted on.
constexpr int32_t RUN_CYCLE_LENGTH = 21;
constexpr int32_t RUN_CYCLE_RESTART = 25;

struct RunDirection {
    bool (*ownHeld)(const Game&);
    FrameId stand;
    FrameId poses[4];  // at cycle positions 4, 9, 14, 19
    FrameId jump;
    int32_t facing;
    int32_t sign;  // +1 right, -1 left
};

constexpr RunDirection RUN_RIGHT = {
    RightHeld,
    FRAME_STAND_RIGHT,
    {FRAME_RUN_RIGHT_1, FRAME_RUN_RIGHT_2, FRAME_RUN_RIGHT_3, FRAME_RUN_RIGHT_2},
    FRAME_JUMP_RIGHT,
    FACING_RIGHT,
    +1};
constexpr RunDirection RUN_LEFT = {
    LeftHeld,
    FRAME_STAND_LEFT,
    {FRAME_RUN_LEFT_1, FRAME_RUN_LEFT_2, FRAME_RUN_LEFT_3, FRAME_RUN_LEFT_2},
    FRAME_JUMP_LEFT,
    FACING_LEFT,
    -1};

// One run step after the start-up: count, animate, move, test the floor.
void RunStep(Game& game, const RunDirection& dir) {
    Player& player = game.player;
    ++player.counter;
    if (player.counter >= RUN_STANDSTILL_END) {
        const int32_t position = (player.counter - RUN_STANDSTILL_END) % RUN_CYCLE_LENGTH;
        if (position == 4) {
            SelectFrame(player, dir.poses[0]);
        } else if (position == 9) {
            SelectFrame(player, dir.poses[1]);
        } else if (position == 14) {
            SelectFrame(player, dir.poses[2]);
        } else if (position == 19) {
            player.counter = RUN_CYCLE_RESTART;
            SelectFrame(player, dir.poses[3]);
        }
        const int32_t step = player.counter >= RUN_FAST_FROM ? RUN_FAST_STEP : RUN_SLOW_STEP;
        player.x += static_cast<float>(dir.sign * step);
        ClampX(player);
        ResolveCollision(player, 0, dir.sign * step);
        // Only fast frames re-arm the jump latch.
        if (step == RUN_FAST_STEP && !JumpHeld(game)) {
            player.jumpLatch = JUMP_LATCH_ARMED;
        }
    }
    if (ProbeFloor(player) == 1) {
        // Walked off an edge: the next frame's jump update starts a fall.
        player.counter = 0;
        EnterState(player, STATE_JUMP);
    }
}

void RunHandler(Game& game, const RunDirection& dir) {
    Player& player = game.player;
    if (dir.ownHeld(game) && player.running == 0) {
        ++player.counter;
        if (player.counter == RUN_STARTUP_END) {
            player.running = 1;
            player.counter = 0;
            SelectFrame(player, dir.stand);
        }
    } else if (dir.ownHeld(game)) {
        if (player.running == 1) {
            RunStep(game, dir);
        }
    } else if (player.running == 1) {
        player.running = 0;
        player.facing = dir.facing;
        StopAndStand(player);
    }
    // A release during the start-up changes nothing: the run state lingers.

    // The final tests run after whatever happened above, a transition included.
    if (LeftHeld(game) && RightHeld(game)) {
        player.running = 0;
        player.facing = dir.facing;
        StopAndStand(player);
    } else if (JumpHeld(game) && player.jumpLatch == JUMP_LATCH_ARMED) {
        player.jumpLatch = JUMP_LATCH_USED;
        player.counter = 0;
        SelectFrame(player, dir.jump);
        player.facing = dir.facing;
        EnterState(player, STATE_JUMP);
    }
}

}  // namespace

// The handlers of STATE_RUN_RIGHT and STATE_RUN_LEFT.
void RunRight(Game& game) {
    RunHandler(game, RUN_RIGHT);
}

void RunLeft(Game& game) {
    RunHandler(game, RUN_LEFT);
}
