// Jumping and falling: take-off, steering, the full rise while the key is
// held, the short hop, the ceiling bump, the fall, the two touch-downs, the
// landing pose and the landing sound. The tables are the physics.

#include "game/player/handlers.h"
#include "game/player/rules.h"
#include "game/player/sheet_cells.h"
#include "game/player/stage.h"

namespace {

constexpr float Y_MIN = -64.0f;  // no table step takes y past this
// The landing pose counts on from here; the tuning says how many frames
// after the touch-down each of its steps comes.
constexpr int32_t LAND_COUNTER = 20;
// A touch-down on the ladder's top walks up until the box first hangs free
// (y 31 on this stage, ProbeFloor's pixel included); this lift sets it down at
// 36, the standing height of the ledge the ladder's top belongs to.
constexpr float LADDER_TOP_LIFT = 5.0f;

// The step of a table at a counter from 1; past the table's end, its last
// step. (The rules end a rise and a hop at their tables' ends; only a fall
// goes on past it, or a tuning changed in the middle of a jump.)
int32_t StepAt(int32_t entry, const StepTable& table, int32_t counter) {
    const int32_t index = counter < table.length ? counter : table.length;
    return ReadTuning(entry, index, table.steps[index]);
}

// A table step of dy pixels down (negative: up); a step of 0 moves nothing,
// so the limit is not applied then.
void StepY(Player& player, int32_t dy) {
    if (dy != 0) {
        player.y += static_cast<float>(dy);
        if (player.y < Y_MIN) {
            player.y = Y_MIN;
        }
    }
}

// The rise is over, by the hop's end or a ceiling: the fall starts, and the
// next hop starts from its table's beginning.
void StartFalling(Player& player) {
    player.jumpPhase = JUMP_FALL;
    player.fullRiseDone = 0;
    player.counter = 0;
    player.hopIndex = 0;
    player.hopReset = 1;
}

void TakeOff(Game& game) {
    Player& player = game.player;
    player.jumpStart = 0;
    if (!JumpHeld(game) || ProbeFloor(player, game.tuning->collision) == 1 ||
        player.prevState == STATE_LADDER) {
        player.jumpPhase = JUMP_FALL;  // a let-go from the ladder never rises
    } else {
        player.jumpPhase = JUMP_RISE;
    }
    SelectFrame(player, CellByFacing(player, FRAME_JUMP_RIGHT, FRAME_JUMP_LEFT));
}

// Right has priority over left in the air.
void Steer(Game& game) {
    Player& player = game.player;
    const int32_t step = ReadTuning(TUNE_STEER_STEP, 0, game.tuning->jump.steerStep);
    int32_t direction = 0;
    if (RightHeld(game)) {
        SelectFrame(player, FRAME_JUMP_RIGHT);
        player.x += static_cast<float>(step);
        player.facing = FACING_RIGHT;
        direction = +step;
    } else if (LeftHeld(game)) {
        SelectFrame(player, FRAME_JUMP_LEFT);
        player.x -= static_cast<float>(step);
        player.facing = FACING_LEFT;
        direction = -step;
    } else {
        return;
    }
    ClampX(player);
    ResolveCollision(player, game.tuning->collision, 0, direction);
}

void Rise(Game& game) {
    Player& player = game.player;
    const Tuning& tuning = *game.tuning;
    const CollisionTuning& collision = tuning.collision;
    if (player.jumpLatch == JUMP_LATCH_USED && player.fullRiseDone == 0) {
        const int32_t dy = StepAt(TUNE_FULL_RISE, tuning.jump.fullRise, player.counter);
        StepY(player, -dy);
        ResolveCollision(player, collision, -dy, 0);
        // The release is noticed after this frame's step, so the step is made.
        if (!JumpHeld(game)) {
            player.jumpLatch = JUMP_LATCH_ARMED;
        }
        if (player.counter >= ReadTuning(TUNE_FULL_RISE_LENGTH, 0, tuning.jump.fullRise.length)) {
            player.fullRiseDone = 1;
            player.counter = 0;
        }
    } else {
        if (player.hopReset != 0) {
            player.hopIndex = 0;
            player.hopReset = 0;
        }
        ++player.hopIndex;
        const int32_t dy = StepAt(TUNE_HOP_RISE, tuning.jump.hopRise, player.hopIndex);
        StepY(player, -dy);
        ResolveCollision(player, collision, -dy, 0);
        if (player.hopIndex >= ReadTuning(TUNE_HOP_RISE_LENGTH, 0, tuning.jump.hopRise.length)) {
            StartFalling(player);
        }
    }
    // Ceiling test: one pixel more of rise unless a solid tile is right above.
    player.y -= 1.0f;
    if (ResolveCollision(player, collision, -1, 0) == 1) {
        player.y += 1.0f;
        StartFalling(player);
    }
}

void Land(Game& game) {
    Player& player = game.player;
    player.counter = LAND_COUNTER;
    player.jumpPhase = JUMP_LAND;
    int32_t runState;
    if (LeftHeld(game)) {  // left first here, unlike steering
        runState = STATE_RUN_LEFT;
    } else if (RightHeld(game)) {
        runState = STATE_RUN_RIGHT;
    } else {
        return;  // the landing pose follows
    }
    EnterState(player, runState);  // from STATE_JUMP
    player.counter = ReadTuning(TUNE_LANDING_RUN_COUNTER, 0, game.tuning->jump.landingRunCounter);
    player.running = 1;
    player.jumpStart = 1;
    PlayLandingSound(game);
}

void Fall(Game& game) {
    Player& player = game.player;
    const CollisionTuning& collision = game.tuning->collision;
    const int32_t yBefore = Truncate(player.y);
    const int32_t dy = StepAt(TUNE_FALL, game.tuning->jump.fall, player.counter);
    StepY(player, dy);
    ResolveCollision(player, collision, dy, 0);
    // The whole step taken back: already resting on a solid surface.
    if (dy != 0 && player.y == static_cast<float>(yBefore)) {
        Land(game);
        return;
    }
    if (ProbeFloor(player, collision) == 1) {
        return;
    }
    // A let-go from the ladder falls through ladder cells onto solid ground.
    if (player.prevState == STATE_LADDER) {
        return;
    }
    const int32_t column = CentreColumn(player);
    const int32_t row = Truncate(player.y) / TILE_SIZE;
    if (TileAt(row + 2, column) != TILE_LADDER || TileAt(row + 1, column) == TILE_LADDER) {
        return;  // not over the ladder's top cell, or inside the ladder
    }
    // Touch-down on the ladder's top: walk up until just above its top cell.
    while (ProbeFloor(player, collision) == 0) {
        player.y -= 1.0f;
    }
    player.y += LADDER_TOP_LIFT;
    Land(game);
}

void LandingPose(Game& game) {
    Player& player = game.player;
    const int32_t* pose = game.tuning->jump.landingPose;
    const int32_t frame = player.counter - LAND_COUNTER;  // frames since the touch-down
    if (frame == ReadTuning(TUNE_LANDING_POSE, 1, pose[0])) {
        SelectFrame(player, CellByFacing(player, FRAME_RUN_RIGHT_1, FRAME_RUN_LEFT_1));
    } else if (frame == ReadTuning(TUNE_LANDING_POSE, 2, pose[1])) {
        SelectFrame(player, CellByFacing(player, FRAME_RUN_RIGHT_3, FRAME_RUN_LEFT_3));
    } else if (frame >= ReadTuning(TUNE_LANDING_POSE, 3, pose[2])) {
        player.jumpStart = 1;
        StopAndStand(player);  // from STATE_JUMP
        if (!JumpHeld(game)) {
            player.jumpLatch = JUMP_LATCH_ARMED;
        }
        if (!RightHeld(game) && !LeftHeld(game)) {
            player.running = 0;
        }
        PlayLandingSound(game);
    }
}

}  // namespace

// The handler of STATE_JUMP.
void UpdateJump(Game& game) {
    Player& player = game.player;
    if (player.jumpStart == 1) {
        TakeOff(game);
    }
    Steer(game);
    ++player.counter;
    switch (player.jumpPhase) {
        case JUMP_RISE:
            Rise(game);
            break;
        case JUMP_FALL:
            Fall(game);
            break;
        case JUMP_LAND:
            LandingPose(game);
            break;
        default:
            break;
    }
}
