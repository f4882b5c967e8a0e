/*
 * Runs the handler of the player's current state through one table, which also holds the names
 * StateName returns; FindState serves both lookups.
 */
#include "player/states.h"

#include "player/game.h"
#include "player/handlers.h"
#include "player/player.h"

const StateRow StateTable[] = {
    {STATE_STOP, UpdateStanding, "STOP"},   {STATE_RUN_RIGHT, RunRight, "RUN"},
    {STATE_RUN_LEFT, RunLeft, "RUN"},       {STATE_JUMP, UpdateJump, "JUMP"},
    {STATE_LADDER, UpdateLadder, "LADDER"},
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
    // The row is found before the handler runs, so a state change takes effect on the next call. A
    // value without a row runs nothing.
    if (const StateRow* row = FindState(game.player.state)) {
        row->handler(game);
    }
}
