// Jumping and falling: take-off, steering, the full rise while the key is
// held, the short hop, the ceiling bump, the fall, the two touch-downs, the
// landing pose and the landing sound. The tables are the physics.

#include "player/handlers.h"
#include "player/rules.h"
#include "player/sheet_cells.h"
#include "player/stage.h"

namespace {

// Rise per frame while the jump key is held, indexed by counter 1 to 14.
constexpr int32_t FullRiseTable[] = {0, 0, 8, 9, 8, 8, 7, 7, 6, 6, 5, 5, 4, 3, 3};
// Rise of the short hop, indexed by hopIndex 1 to 6.
constexpr int32_t HopRiseTable[] = {0, 3, 2, 2, 1, 0, 0};
// Fall per frame, indexed by counter 1 to 41: 0, then ceil(counter / 2).
constexpr int32_t FallTable[] = {0,  0,  1,  2,  2,  3,  3,  4,  4,  5,  5,  6,  6,  7,
                                 7,  8,  8,  9,  9,  10, 10, 11, 11, 12, 12, 13, 13, 14,
                                 14, 15, 15, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21};
// Index 0 of each table is never used; the entries start at 1.
constexpr int32_t FULL_RISE_STEPS = 14;
constexpr int32_t HOP_STEPS = 6;
constexpr int32_t FALL_STEPS = 41;
static_assert(sizeof(FullRiseTable) / sizeof(FullRiseTable[0]) == FULL_RISE_STEPS + 1);
static_assert(sizeof(HopRiseTable) / sizeof(HopRiseTable[0]) == HOP_STEPS + 1);
static_assert(sizeof(FallTable) / sizeof(FallTable[0]) == FALL_STEPS + 1);

constexpr int32_t STEER_STEP = 3;
constexpr float Y_MIN = -64.0f;  // no table step takes y past this
constexpr int32_t LAND_COUNTER = 20;
constexpr int32_t LAND_POSE_1 = 21;
constexpr int32_t LAND_POSE_3 = 22;
constexpr int32_t LAND_END = 23;
constexpr int32_t LAND_RUN_COUNTER = 8;  // a landing into a run skips start-up and standstill
// A touch-down on the ladder's top walks up until the box first hangs free
// (y 31 on this stage, ProbeFloor's pixel included); this lift sets it down at
// 36, the standing height of the ledge the ladder's top belongs to.
constexpr float LADDER_TOP_LIFT = 5.0f;

// A fall longer than the table keeps its last step.
int32_t FallStep(int32_t counter) {
    return FallTable[counter < FALL_STEPS ? counter : FALL_STEPS];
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
    if (!JumpHeld(game) || ProbeFloor(player) == 1 || player.prevState == STATE_LADDER) {
        player.jumpPhase = JUMP_FALL;  // a let-go from the ladder never rises
    } else {
        player.jumpPhase = JUMP_RISE;
    }
    SelectFrame(player, CellByFacing(player, FRAME_JUMP_RIGHT, FRAME_JUMP_LEFT));
}

// Right has priority over left in the air.
void Steer(Game& game) {
    Player& player = game.player;
    int32_t direction = 0;
    if (RightHeld(game)) {
        SelectFrame(player, FRAME_JUMP_RIGHT);
        player.x += STEER_STEP;
        player.facing = FACING_RIGHT;
        direction = +STEER_STEP;
    } else if (LeftHeld(game)) {
        SelectFrame(player, FRAME_JUMP_LEFT);
        player.x -= STEER_STEP;
        player.facing = FACING_LEFT;
        direction = -STEER_STEP;
    } else {
        return;
    }
    ClampX(player);
    ResolveCollision(player, 0, direction);
}

void Rise(Game& game) {
    Player& player = game.player;
    if (player.jumpLatch == JUMP_LATCH_USED && player.fullRiseDone == 0) {
        const int32_t dy = FullRiseTable[player.counter];
        StepY(player, -dy);
        ResolveCollision(player, -dy, 0);
        // The release is noticed after this frame's step, so the step is made.
        if (!JumpHeld(game)) {
            player.jumpLatch = JUMP_LATCH_ARMED;
        }
        if (player.counter == FULL_RISE_STEPS) {
            player.fullRiseDone = 1;
            player.counter = 0;
        }
    } else {
        if (player.hopReset != 0) {
            player.hopIndex = 0;
            player.hopReset = 0;
        }
        ++player.hopIndex;
        const int32_t dy = HopRiseTable[player.hopIndex];
        StepY(player, -dy);
        ResolveCollision(player, -dy, 0);
        if (player.hopIndex == HOP_STEPS) {
            StartFalling(player);
        }
    }
    // Ceiling test: one pixel more of rise unless a solid tile is right above.
    player.y -= 1.0f;
    if (ResolveCollision(player, -1, 0) == 1) {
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
    player.counter = LAND_RUN_COUNTER;
    player.running = 1;
    player.jumpStart = 1;
    PlayLandingSound(game);
}

void Fall(Game& game) {
    Player& player = game.player;
    const int32_t yBefore = Truncate(player.y);
    const int32_t dy = FallStep(player.counter);
    StepY(player, dy);
    ResolveCollision(player, dy, 0);
    // The whole step taken back: already resting on a solid surface.
    if (dy != 0 && player.y == static_cast<float>(yBefore)) {
        Land(game);
        return;
    }
    if (ProbeFloor(player) == 1) {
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
    while (ProbeFloor(player) == 0) {
        player.y -= 1.0f;
    }
    player.y += LADDER_TOP_LIFT;
    Land(game);
}

void LandingPose(Game& game) {
    Player& player = game.player;
    if (player.counter == LAND_POSE_1) {
        SelectFrame(player, CellByFacing(player, FRAME_RUN_RIGHT_1, FRAME_RUN_LEFT_1));
    } else if (player.counter == LAND_POSE_3) {
        SelectFrame(player, CellByFacing(player, FRAME_RUN_RIGHT_3, FRAME_RUN_LEFT_3));
    } else if (player.counter == LAND_END) {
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
