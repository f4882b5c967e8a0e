// The character record and the constants of its fields.
#pragma once

#include <cstdint>

constexpr int32_t STATE_STOP = 0;
constexpr int32_t STATE_RUN_RIGHT = 2;
constexpr int32_t STATE_RUN_LEFT = 3;
constexpr int32_t STATE_JUMP = 4;
constexpr int32_t STATE_LADDER = 8;

constexpr int32_t FACING_RIGHT = 0;
constexpr int32_t FACING_LEFT = 1;

constexpr int32_t JUMP_RISE = 5;
constexpr int32_t JUMP_FALL = 6;
constexpr int32_t JUMP_LAND = 7;

// jumpLatch values: armed once the jump key has been seen released, used while
// the press that started a jump or a let-go is still held.
constexpr int32_t JUMP_LATCH_USED = 1;
constexpr int32_t JUMP_LATCH_ARMED = 2;

// The handlers keep x within the playfield: 0 to 448, both inclusive.
constexpr float PLAYER_X_MIN = 0.0f;
constexpr float PLAYER_X_MAX = 448.0f;

// The one character record. Its default values are the character at start:
// standing on the floor at the left edge, facing right, a jump ready. A copy
// is a complete snapshot of the character.
struct Player {
    int32_t cellX = 64;  // current sheet cell; written only by SelectFrame
    int32_t cellY = 0;
    int32_t cellW = 64;  // never changes
    int32_t cellH = 64;  // never changes
    float x = 0.0f;      // top left of the 64 by 64 box, playfield pixels
    float y = 324.0f;
    int32_t jumpLatch = JUMP_LATCH_ARMED;
    int32_t jumpPhase = JUMP_RISE;
    int32_t jumpStart = 1;
    int32_t hopReset = 1;
    int32_t state = STATE_STOP;
    int32_t prevState = STATE_STOP;
    int32_t facing = FACING_RIGHT;
    int32_t counter = 0;
    int32_t running = 0;
    int32_t fullRiseDone = 0;
    int32_t hopIndex = 0;
    bool operator==(const Player&) const = default;
};
