/*
 * Ties each state value to its handler and display names through one table, which the lookups scan
 * from the top. UpdatePlayer uses the same lookup to run a frame, so a row added to the table is
 * at once dispatched, named and listed. A second table splits a state into phases, matched on
 * state and phase together.
 */
#include "game/player/states.h"

#include <cctype>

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
// Counted here because the header declares the array without a size, so sizeof works only where
// the rows are.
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

const StateRow* FindStateNamed(const std::string& name) {
    for (const StateRow& row : StateTable) {
        const std::string own = row.traceName;
        bool same = own.size() == name.size();
        for (size_t i = 0; same && i < own.size(); ++i) {
            // Only name is upper-cased, so trace names in the table must be upper case to match.
            // The equal sizes checked first keep name[i] in range.
            same = std::toupper(static_cast<unsigned char>(name[i])) == own[i];
        }
        if (same) {
            return &row;
        }
    }
    return nullptr;
}

std::string StateTraceNames(const char* between, const char* last) {
    std::string text;
    for (int32_t i = 0; i < STATE_COUNT; ++i) {
        text += StateTable[i].traceName;
        // With five rows, i = 3 appends last, i = 4 nothing, and the others between.
        text += i + 2 == STATE_COUNT ? last : i + 1 < STATE_COUNT ? between : "";
    }
    return text;
}

// The shades darken a jump as it goes on, so that its fall and landing pose
// stand apart from its rise.
const StatePhaseRow StatePhaseTable[] = {
    {STATE_JUMP, JUMP_RISE, "RISE", 1.0},
    {STATE_JUMP, JUMP_FALL, "FALL", 0.7},
    {STATE_JUMP, JUMP_LAND, "LAND", 0.45},
};
const int32_t STATE_PHASE_COUNT = sizeof(StatePhaseTable) / sizeof(StatePhaseTable[0]);

bool StateHasPhases(int32_t state) {
    for (const StatePhaseRow& row : StatePhaseTable) {
        if (row.state == state) {
            return true;
        }
    }
    return false;
}

const StatePhaseRow* FindStatePhase(int32_t state, int32_t phase) {
    for (const StatePhaseRow& row : StatePhaseTable) {
        if (row.state == state && row.phase == phase) {
            return &row;
        }
    }
    return nullptr;
}

void UpdatePlayer(Game& game) {
    // The row is chosen before the handler runs, so a state change inside it causes no second
    // dispatch here; UpdateStanding calls the run or jump handler itself.
    if (const StateRow* row = FindState(game.player.state)) {
        row->handler(game);
    }
}
