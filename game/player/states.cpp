#include "game/player/states.h"

#include "game/player/game.h"
#include "game/player/handlers.h"
#include "game/player/player.h"

// The path colours: the five that the steering choices of a reach are drawn
// in too (lib/pictures/path_marks.cpp), so a picture needs only one key of colours.
const StateRow StateTable[] = {
    {STATE_STOP, UpdateStanding, "STOP", "STOP", "STOP", 0xFFFFFF},
    {STATE_RUN_RIGHT, RunRight, "RUN", "RUN_RIGHT", "RUN >", 0xFF8A00},
    {STATE_RUN_LEFT, RunLeft, "RUN", "RUN_LEFT", "RUN <", 0xFFE030},
    {STATE_JUMP, UpdateJump, "JUMP", "JUMP", "JUMP", 0xF0207A},
    {STATE_LADDER, UpdateLadder, "LADDER", "LADDER", "LADDER", 0x3050FF},
};
const int32_t STATE_COUNT = sizeof(StateTable) / sizeof(StateTable[0]);

const StateRow* FindState(int32_t value) {
    for (const StateRow& row : StateTable) {
        if (row.value == value) {
            return &row;
        }
    }
    return nullptr;
}

const char* StateName(int32_t value) {
    const StateRow* row = FindState(value);
    return row != nullptr ? row->overlayName : nullptr;
}

void UpdatePlayer(Game& game) {
    if (const StateRow* row = FindState(game.player.state)) {
        row->handler(game);
    }
}
