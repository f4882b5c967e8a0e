// The states of the character: one row each, with the handler that runs the
// state's frames and everything the overlay and the instruments show of it,
// so a new state is its row, its handler and its test.
#pragma once

#include <cstdint>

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
