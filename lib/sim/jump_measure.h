// The jumps that say what a tuning does: a full jump, the shortest hop and
// a running jump from the game's start, measured on an open test floor (the
// stage's floor at its height, nothing else solid), so that no block of the
// stage cuts one short, or on the stage itself to tell where one would.
#pragma once

#include <cstdint>
#include <vector>

#include "game/player/stage.h"
#include "game/player/tuning.h"
#include "lib/keys/frame_keys.h"

// The stage's floor rows as they are, every other tile empty.
const StageTiles& OpenFloorTiles();

// The first jump of a run from the game's start.
struct JumpMeasure {
    float apex = 0.0f;      // pixels above the take-off's height at its highest
    int32_t air = -1;       // frames from take-off to landing; -1: no landing in the frames played
    float distance = 0.0f;  // pixels from the take-off's x to the landing's (0 without one)
    bool jumped = false;
    // The first block the jump ran into before its landing, or landed on
    // above the floor it took off from: the map cut it short there.
    int32_t cutFrame = -1, cutColumn = -1, cutRow = -1;
};

// Plays keys (keys[i] in frame i + 1) from the game's start under tuning
// and measures the first jump, on tiles (null: the stage).
JumpMeasure MeasureJump(const Tuning& tuning, const std::vector<FrameKeys>& keys,
                        const StageTiles* tiles);

// The three jumps' keys: X held from a standstill; X for one frame; RIGHT
// held 40 frames, then X too, until well after the landing.
enum JumpKind : int32_t { JUMP_FULL, JUMP_HOP, JUMP_RUNNING, JUMP_KIND_COUNT };
const std::vector<FrameKeys>& JumpKeys(JumpKind kind);

// Each of the three on the open floor and on the stage.
struct JumpMeasures {
    JumpMeasure open[JUMP_KIND_COUNT];
    JumpMeasure stage[JUMP_KIND_COUNT];
};
JumpMeasures MeasureJumpKinds(const Tuning& tuning);
