// One run of the character controller and its per-frame step.
#pragma once

#include <cstdint>

#include "game/player/player.h"
#include "game/player/seams.h"
#include "game/player/tuning.h"

// Everything one run of the controller works on. The game keeps one instance
// for the whole run; tests make a fresh one per case. A copy taken between
// frames (with the same keys) continues exactly as the original would.
struct Game {
    Player player;
    KeyReader keys;
    SoundSeam sound;
    int64_t landingSounds = 0;  // landing sounds started so far
    // The numbers the rules move by; never null. The game keeps its own;
    // an instrument may point it at a tuning loaded from a file, which must
    // outlive every game that points at it.
    const Tuning* tuning = &DEFAULT_TUNING;
};

// The character's step, once per frame: runs the handler of the current
// state (see StateTable). Draws nothing; the frame sequence in app/ draws
// the stage before it and the cell and the overlay after it.
void UpdatePlayer(Game& game);
