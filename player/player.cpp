/*
 * Answers which keys are held and runs one frame of the character: UpdatePlayer draws the map,
 * lets the current state's handler move the player, then draws the cell and the HUD from the
 * result. Standing is handled here and gives a new run or jump its first frame at once, while a
 * ladder grip starts climbing on the next frame. The handlers share the Player record, and
 * EnterState keeps the previous state for the rules that ask for it.
 */
#include "player/player.h"

#include "gfx/display.h"
#include "gfx/hud.h"
#include "gfx/stage_draw.h"
#include "player/frames.h"
#include "player/stage.h"

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------

bool KeyHeld(const Game& game, int32_t virtualKey) {
    // Without a key reader no key counts as held.
    return game.keys.held != nullptr && game.keys.held(game.keys.context, virtualKey);
}

bool LeftHeld(const Game& game) {
    return KeyHeld(game, KEY_H) || KeyHeld(game, VK_LEFT);
}
bool RightHeld(const Game& game) {
    return KeyHeld(game, KEY_L) || KeyHeld(game, VK_RIGHT);
}
bool UpHeld(const Game& game) {
    return KeyHeld(game, KEY_K) || KeyHeld(game, VK_UP);
}
bool DownHeld(const Game& game) {
    return KeyHeld(game, KEY_J) || KeyHeld(game, VK_DOWN);
}
bool JumpHeld(const Game& game) {
    return KeyHeld(game, KEY_X);
}

void PlayLandingSound(Game& game) {
    // Counted even when there is no sound to play.
    ++game.landingSounds;
    if (game.sound.playLanding != nullptr) {
        game.sound.playLanding(game.sound.context);
    }
}

void EnterState(Player& player, int32_t state) {
    // Saved before the overwrite: a jump entered from the ladder finds STATE_LADDER here and falls
    // instead of rising.
    player.prevState = player.state;
    player.state = state;
}

void ClampX(Player& player) {
    if (player.x >= PLAYER_X_MAX) {
        player.x = PLAYER_X_MAX;
    } else if (player.x <= PLAYER_X_MIN) {
        player.x = PLAYER_X_MIN;
    }
}

// ---------------------------------------------------------------------------
// Standing
// ---------------------------------------------------------------------------

namespace {

// Standing has no handler of its own: every movement from rest starts here.
// The first test that applies decides.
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
        // Marked used before UpdateJump, whose rise follows the full table only with a used latch.
        // It also keeps a held key from starting another jump, since standing needs an armed
        // latch.
        player.jumpLatch = JUMP_LATCH_USED;
        EnterState(player, STATE_JUMP);
        UpdateJump(game);  // the take-off selects the jump cell
    } else if (UpHeld(game)) {
        // Down is not tried while up is held, ladder or not.
        if (ProbeLadder(player, -1) == 1) {
            SelectFrame(player, player.facing == FACING_RIGHT ? FRAME_CLIMB_B : FRAME_CLIMB_A);
            EnterState(player, STATE_LADDER);
        }
    } else if (DownHeld(game)) {
        if (ProbeLadder(player, +1) == 1) {
            // y grows downwards, so this puts the player 32 pixels lower, onto the ladder. The
            // first cell is the opposite of the one for climbing up.
            player.y += 32.0f;
            SelectFrame(player, player.facing == FACING_RIGHT ? FRAME_CLIMB_A : FRAME_CLIMB_B);
            EnterState(player, STATE_LADDER);
        }
    }
    // Reached from every branch, so a key that is up during a run's first frame also arms the next
    // jump.
    if (!JumpHeld(game)) {
        player.jumpLatch = JUMP_LATCH_ARMED;
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame's character update
// ---------------------------------------------------------------------------

void UpdatePlayer(Game& game) {
    // A game without a display still runs its rules; the batch and textures are then passed as
    // null.
    Display* display = game.display;
    SpriteBatch* batch = display != nullptr ? display->spriteBatch.get() : nullptr;
    DrawMap(batch, display != nullptr ? display->texMapChip.get() : nullptr);

    switch (game.player.state) {
        case STATE_STOP:
            UpdateStanding(game);
            break;
        case STATE_RUN_RIGHT:
            RunRight(game);
            break;
        case STATE_RUN_LEFT:
            RunLeft(game);
            break;
        case STATE_JUMP:
            UpdateJump(game);
            break;
        case STATE_LADDER:
            UpdateLadder(game);
            break;
        default:
            break;  // an unknown state freezes the character; it is still drawn
    }

    // Read after the handler, so the cell drawn shows this frame's position.
    const Player& player = game.player;
    DrawCell(batch, display != nullptr ? display->texKestrel.get() : nullptr, COLOUR_OPAQUE_WHITE,
             player.cellX, player.cellY, player.cellW, player.cellH, player.x, player.y);
    DrawHud(batch, display != nullptr ? display->texGlyphs.get() : nullptr, player);
}
