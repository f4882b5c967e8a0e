// The states of the character: one row each, with the handler that runs the
// state's frames and everything the overlay and the instruments show of it,
// so a new state is its row, its handler and its test.
#pragma once

#include <cstdint>
#include <string>

struct Game;

struct StateRow {
    int32_t value;                // the STATE_ constant kept in Player::state
    void (*handler)(Game& game);  // may change state; the new state's handler runs from
                                  // the next frame on
    const char* overlayName;      // what the overlay writes for it
    const char* traceName;        // the trace tool's name for it (--names, --help)
    const char* legendName;       // the path legends' name for it
    uint32_t pathRgb;             // 0xRRGGBB: the colour of its marks on a drawn path
};

// Every known state. A value that is not here freezes the character (no
// handler runs; it is still drawn) and the overlay writes no name for it.
extern const StateRow StateTable[];
extern const int32_t STATE_COUNT;

// The row of a state value, or null for an unknown value.
const StateRow* FindState(int32_t value);

// The overlay name of a state value, or null when it has none.
const char* StateName(int32_t value);

// The row whose trace name is name, in any case ("run_left"), or null.
const StateRow* FindStateNamed(const std::string& name);

// Every state's trace name in the table's order, each but the last followed
// by between and the one before the last by last: "STOP, RUN_RIGHT or LADDER".
std::string StateTraceNames(const char* between, const char* last);

// The phases a state passes through, kept in Player::jumpPhase: the graphs
// band each as a state of its own, in a shade of its state's colour.
struct StatePhaseRow {
    int32_t state;     // the STATE_ constant it is a phase of
    int32_t phase;     // its value of Player::jumpPhase
    const char* name;  // the trace tool's and the graphs' name for it
    double shade;      // its colour: its state's path colour times this
};
extern const StatePhaseRow StatePhaseTable[];
extern const int32_t STATE_PHASE_COUNT;

// True when the state's records are told apart by their phase.
bool StateHasPhases(int32_t state);

// The row of a state's phase, or null when the state has no phases or the
// phase is not one of them.
const StatePhaseRow* FindStatePhase(int32_t state, int32_t phase);
