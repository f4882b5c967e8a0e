// Climbing the ladder: 2 pixels a frame while up or down is held, the two
// climbing cells alternating every 7 climbing frames, and the three ways off.
#include "player/handlers.h"
#include "player/rules.h"
#include "player/sheet_cells.h"
#include "player/stage.h"

namespace {

constexpr float CLIMB_STEP = 2.0f;
constexpr int32_t CLIMB_FRAMES_PER_CELL = 7;

// Counts a climbing frame; every seventh swaps the climbing cell.
void CountClimbingFrame(Player& player) {
    ++player.counter;
    if (player.counter == CLIMB_FRAMES_PER_CELL) {
        player.counter = 0;
        SelectFrame(player, player.cellX == FrameTable[FRAME_CLIMB_A].cellX ? FRAME_CLIMB_B
                                                                            : FRAME_CLIMB_A);
    }
}

}  // namespace

// The handler of STATE_LADDER.
void UpdateLadder(Game& game) {
    Player& player = game.player;
    if (UpHeld(game)) {
        player.y -= CLIMB_STEP;
        CountClimbingFrame(player);
        if (ProbeLadderTop(player) == 1) {
            // With the probe's lift of 32 the climber ends one tile above
            // where this call started, standing on the ladder's top.
            player.y += CLIMB_STEP;
            StopAndStand(player);
            return;  // the jump key is not polled in this call
        }
    } else if (DownHeld(game)) {
        player.y += CLIMB_STEP;
        CountClimbingFrame(player);
        if (ResolveCollision(player, +2, 0) == 1) {
            StopAndStand(player);  // standing where the push-out put it
            return;
        }
    }
    if (JumpHeld(game)) {
        if (player.jumpLatch != JUMP_LATCH_USED) {
            // Let go: the jump update starts a fall from the next frame.
            player.counter = 0;
            player.jumpLatch = JUMP_LATCH_USED;
            EnterState(player, STATE_JUMP);
        }
    } else {
        player.jumpLatch = JUMP_LATCH_ARMED;
    }
}
