// The animation frames the controller can select and their cells in the
// character sheet.
#pragma once

#include <cstdint>

struct Player;

enum FrameId : int32_t {
    FRAME_STAND_RIGHT,
    FRAME_RUN_RIGHT_1,
    FRAME_RUN_RIGHT_2,
    FRAME_RUN_RIGHT_3,
    FRAME_STAND_LEFT,
    FRAME_RUN_LEFT_1,
    FRAME_RUN_LEFT_2,
    FRAME_RUN_LEFT_3,
    FRAME_JUMP_RIGHT,
    FRAME_JUMP_LEFT,
    FRAME_CLIMB_A,
    FRAME_CLIMB_B,
    FRAME_COUNT
};

struct FrameCell {
    int32_t cellX;
    int32_t cellY;
    const char* traceName;  // the trace tool's name for it (--names, --help)
};

// Top left corner of each frame's 64 by 64 cell in the character sheet.
constexpr FrameCell FrameTable[FRAME_COUNT] = {
    {64, 0, "STAND_RIGHT"},    // FRAME_STAND_RIGHT
    {256, 0, "RUN_RIGHT_1"},   // FRAME_RUN_RIGHT_1
    {320, 0, "RUN_RIGHT_2"},   // FRAME_RUN_RIGHT_2
    {384, 0, "RUN_RIGHT_3"},   // FRAME_RUN_RIGHT_3
    {640, 448, "STAND_LEFT"},  // FRAME_STAND_LEFT
    {448, 448, "RUN_LEFT_1"},  // FRAME_RUN_LEFT_1
    {384, 448, "RUN_LEFT_2"},  // FRAME_RUN_LEFT_2
    {320, 448, "RUN_LEFT_3"},  // FRAME_RUN_LEFT_3
    {448, 0, "JUMP_RIGHT"},    // FRAME_JUMP_RIGHT
    {256, 448, "JUMP_LEFT"},   // FRAME_JUMP_LEFT
    {576, 0, "CLIMB_A"},       // FRAME_CLIMB_A
    {640, 0, "CLIMB_B"},       // FRAME_CLIMB_B
};

// Makes a frame current: writes cellX and cellY, nothing else.
void SelectFrame(Player& player, FrameId frame);

// The frame whose cell is the record's current one; FRAME_COUNT for a cell
// that is none of them.
FrameId FrameOfCell(const Player& player);

// The right-facing or the left-facing frame of a pair, by the current facing.
FrameId CellByFacing(const Player& player, FrameId right, FrameId left);
