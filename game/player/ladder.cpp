// Climbing the ladder: 2 pixels a frame while up or down is held, the two
// climbing cells alternating every 7 climbing frames, and the three ways off.
#include "game/player/handlers.h"
#include "game/player/rules.h"
#include "game/player/sheet_cells.h"
#include "game/player/stage.h"

namespace {

// Counts a climbing frame; every seventh (by the tuning) swaps the climbing
// cell.
void CountClimbingFrame(Player& player, const LadderTuning& ladder) {
    ++player.counter;
    if (player.counter >= ReadTuning(TUNE_FRAMES_PER_CELL, 0, ladder.framesPerCell)) {
        player.counter = 0;
        SelectFrame(player, player.cellX == FrameTable[FRAME_CLIMB_A].cellX ? FRAME_CLIMB_B
                                                                            : FRAME_CLIMB_A);
    }
}

}  // namespace

// The handler of STATE_LADDER.
void UpdateLadder(Game& game) {
    Player& player = game.player;
    const Tuning& tuning = *game.tuning;
    const float climbStep =
        static_cast<float>(ReadTuning(TUNE_CLIMB_STEP, 0, tuning.ladder.climbStep));
    if (UpHeld(game)) {
        player.y -= climbStep;
        CountClimbingFrame(player, tuning.ladder);
        if (ProbeLadderTop(player, tuning.collision) == 1) {
            // With the probe's lift of 32 the climber ends one tile above
            // where this call started, standing on the ladder's top.
            player.y += climbStep;
            StopAndStand(player);
            return;  // the jump key is not polled in this call
        }
    } else if (DownHeld(game)) {
        player.y += climbStep;
        CountClimbingFrame(player, tuning.ladder);
        if (ResolveCollision(player, tuning.collision, +2, 0) == 1) {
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
