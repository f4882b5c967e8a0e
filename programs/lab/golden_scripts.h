// The golden scripts (tests/golden/*.keys), built into the lab: their traces
// are the game's own movement, so a tuning can be held against them.
#pragma once

#include <cstddef>

struct GoldenScript {
    const char* name;  // the file's name without .keys
    const char* keys;  // its text
};

extern const GoldenScript GOLDEN_SCRIPTS[];
extern const size_t GOLDEN_SCRIPT_COUNT;
