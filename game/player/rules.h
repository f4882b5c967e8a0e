// Rules every handler shares: the key actions, the landing sound, the
// transition, the x clamp and the stop that ends in the standing cell.
#pragma once

#include <cstdint>

#include "game/player/game.h"

// ---------------------------------------------------------------------------
// Key actions: the letter is polled first, the arrow only when the letter is
// not held.
// ---------------------------------------------------------------------------

bool KeyHeld(const Game& game, int32_t virtualKey);
bool LeftHeld(const Game& game);
bool RightHeld(const Game& game);
bool UpHeld(const Game& game);
bool DownHeld(const Game& game);
bool JumpHeld(const Game& game);

// Starts the landing sound through the sound seam and counts it.
void PlayLandingSound(Game& game);

// ---------------------------------------------------------------------------
// The record
// ---------------------------------------------------------------------------

// A transition: the old state goes to prevState, then the new one is set.
void EnterState(Player& player, int32_t state);

// Clamps x to PLAYER_X_MIN .. PLAYER_X_MAX after a sideways step.
void ClampX(Player& player);

// Back to standing: STATE_STOP, counter 0 and the standing cell of the
// current facing.
void StopAndStand(Player& player);
