/*
 * Turns key polls into actions and makes the record changes the state handlers share, with
 * StopAndStand building on EnterState and SelectFrame.
 */
#include "game/player/rules.h"

#include "game/player/sheet_cells.h"

bool KeyHeld(const Game& game, int32_t virtualKey) {
    // With no key function set, every key reads as released.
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
    ++game.landingSounds;
    if (game.sound.playLanding != nullptr) {
        game.sound.playLanding(game.sound.context);
    }
}

void EnterState(Player& player, int32_t state) {
    // Saved before state is overwritten, or the old state would be lost. Two transitions in one
    // frame keep only the last step: run, stop, jump leaves prevState at STATE_STOP.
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

void StopAndStand(Player& player) {
    EnterState(player, STATE_STOP);
    player.counter = 0;
    // The cell follows facing, so a caller that changes facing must do so first, as RunHandler
    // does.
    SelectFrame(player, CellByFacing(player, FRAME_STAND_RIGHT, FRAME_STAND_LEFT));
}
