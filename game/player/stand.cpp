// Standing: every movement from rest starts here.
#include "game/player/handlers.h"
#include "game/player/rules.h"
#include "game/player/sheet_cells.h"
#include "game/player/stage.h"

// A run or a jump started from standing gets its first handler call in this
// same frame. The first test that applies decides.
void UpdateStanding(Game& game) {
    Player& player = game.player;
    if (LeftHeld(game) && RightHeld(game)) {
        // Both directions: no transition, but prevState is still written.
        player.prevState = player.state;
    } else if (RightHeld(game)) {
        EnterState(player, STATE_RUN_RIGHT);
        player.facing = FACING_RIGHT;
        RunRight(game);
    } else if (LeftHeld(game)) {
        EnterState(player, STATE_RUN_LEFT);
        player.facing = FACING_LEFT;
        RunLeft(game);
    } else if (JumpHeld(game) && player.jumpLatch == JUMP_LATCH_ARMED) {
        player.jumpLatch = JUMP_LATCH_USED;
        EnterState(player, STATE_JUMP);
        UpdateJump(game);  // the take-off selects the jump cell
    } else if (UpHeld(game)) {
        // Down is not tried while up is held, ladder or not.
        if (ProbeLadder(player, -1) == 1) {
            SelectFrame(player, CellByFacing(player, FRAME_CLIMB_B, FRAME_CLIMB_A));
            EnterState(player, STATE_LADDER);
        }
    } else if (DownHeld(game)) {
        if (ProbeLadder(player, +1) == 1) {
            player.y += static_cast<float>(TILE_SIZE);  // onto the ladder's top cell
            SelectFrame(player, CellByFacing(player, FRAME_CLIMB_A, FRAME_CLIMB_B));
            EnterState(player, STATE_LADDER);
        }
    }
    if (!JumpHeld(game)) {
        player.jumpLatch = JUMP_LATCH_ARMED;
    }
}
